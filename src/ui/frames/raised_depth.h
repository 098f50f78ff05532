#pragma once
// Raises a frame's refresh depth for a scope: while it is above zero, the handlers of the frame's
// controls ignore the changes the frame makes to them itself.
namespace kyt {

class TRaisedDepth {
 public:
  explicit TRaisedDepth(int& depth) : depth_(depth) { ++depth_; }
  ~TRaisedDepth() { --depth_; }
  TRaisedDepth(const TRaisedDepth&) = delete;
  TRaisedDepth& operator=(const TRaisedDepth&) = delete;

 private:
  int& depth_;
};

}  // namespace kyt
