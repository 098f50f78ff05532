#pragma once
// The operations of node_collection_fuzz's records, shared with the seed writer.
#include <cstdint>

namespace kyt::fuzz {

enum CollectionOp : std::uint8_t {
  RawReply,         // the payload as a datagram to the node group, from 10.0.0.<argument>
  RawAnnouncement,  // the payload as a datagram to the announcement group
  ShapedReply,      // a status reply laid out in full around the payload (see ShapeReply)
  PassTime,         // the first payload word in milliseconds
  EditNode,         // an edit of the node the argument picks, chosen and valued by the payload
  AddPredefined,    // a node entered by address 10.0.0.<argument>, ranges from the payload
  DeleteNode,       // deletes the node the argument picks
  CollectionOpCount
};

}  // namespace kyt::fuzz
