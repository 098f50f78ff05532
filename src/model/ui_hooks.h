#pragma once
// What objects answer the user interface without knowing it: which property frame shows them (a
// key the user interface maps to a frame), how a browser that shows them should look, and what a
// drag and drop between rows means to them.
#include <cstdint>

namespace kyt {

// The property frames objects can ask for; the user interface keeps a maker for each key it has.
enum class TFrameClass : std::uint8_t {
  None = 0,
  AllProperties,   // one row per property descriptor of the object
  SubLists,        // the output and input areas of an Ethernet output protocol, in two browsers
  NodeCollection,  // the predefined nodes of the node collection
  Node,            // a node's setup frame with its ports
  UsbBox,          // a USB DMX box's ports, termination and bypass
};

// Picture sets a browser can show its rows with.
enum class TBrowserImages : std::uint8_t {
  Standard = 0,
  Network,  // the pictures of network objects and the nodes' state pictures
};

// What an object may set on a browser whose root it becomes.
class TBrowserSetup {
 public:
  virtual ~TBrowserSetup() = default;
  virtual void UseImages(TBrowserImages images) = 0;
};

// Drop-mode bits a drop target answers: which operations the drop menu offers.
inline constexpr std::uint16_t dmCopy = 0x0001;
inline constexpr std::uint16_t dmMove = 0x0002;
inline constexpr std::uint16_t dmFetchReference = 0x0004;
inline constexpr std::uint16_t dmAddReference = 0x0010;
inline constexpr std::uint16_t dmDeleteReference = 0x0020;
inline constexpr std::uint16_t dmReplaceReference = 0x0040;
// Alone, this value means: carry out TDropMode::DirectAction at once, without a menu.
inline constexpr std::uint16_t dmDirect = 0x0100;

struct TDropMode {
  std::uint16_t Mode = 0;
  std::uint8_t DirectAction = 0;
};

// The operation chosen for a drop.
enum TDropAction : std::uint8_t {
  daCopy = 0,
  daMove = 1,
  daFetchReference = 2,
  daAddReference = 4,
  daDeleteReference = 5,
  daReplaceReference = 6,
};

// Drag states handed with a drop query.
inline constexpr std::uint8_t dsDragEnter = 0;
inline constexpr std::uint8_t dsDragMove = 2;

// What is dragged besides the object: the field it was dragged by (kind and id 0 for the object).
struct TDragInfo {
  std::uint8_t State = dsDragMove;
  std::uint8_t Kind = 0;
  std::uint32_t FieldId = 0;
};

}  // namespace kyt
