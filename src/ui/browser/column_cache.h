#pragma once
// The browser's cache of column sets, one per (object class, descriptor count). Sets are made on
// first use and kept while the browser lives, so widths and sort columns survive root changes.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <typeindex>
#include <utility>

#include "ui/browser/column_set.h"

namespace kyt {

// Supplies descriptors instead of (or before) the object; clearing doDefault skips the object's own.
using TGetPdef = std::function<int(TVornObject* object, TLParamDef& descriptors, TParamsOpt& options,
                                   bool& doDefault, std::uint32_t nodeIndex)>;

class TColumnColl {
 public:
  void SetOnGetPDef(TGetPdef hook) { onGetPDef_ = std::move(hook); }
  const TGetPdef& OnGetPDef() const { return onGetPDef_; }
  // Where the descriptor queries take their display mode from (0 when not set).
  void SetDisplayModeSource(std::function<int()> source) { displayMode_ = std::move(source); }

  // Widths a user chose in an earlier run, asked for each column of a set when the set is made:
  // the width (pixels at 100 %) for the object's class and column, or none for the descriptor's.
  using TWidthMemory = std::function<std::optional<std::int32_t>(TVornObject* object, int column)>;
  void SetWidthMemory(TWidthMemory memory) { widthMemory_ = std::move(memory); }

  // The options record handed to every descriptor query.
  TParamsOpt BuildOptions() const;

  // The set for `object`, filled with its descriptors; none when the object gives no descriptor or
  // its descriptor code fails. Unless forced, the set last returned for the same object is reused.
  TColumndefs* SetFor(std::uint32_t nodeIndex, TVornObject* object, bool force);
  // The definition at `column` of the object's set, or none.
  TColumnDef* CellFor(std::uint32_t nodeIndex, TVornObject* object, bool force, int column);

  bool Empty() const { return sets_.empty(); }
  // Drops what the cache remembers about an object that is going away.
  void Forget(TVornObject* object);
  // Makes the next lookup of every object ask its descriptors again.
  void ClearMemo() {
    lastObject_ = nullptr;
    lastSet_ = nullptr;
  }

  // A user's resize of column `column` of `set` to `width` (pixels at 100 %). The main column's
  // width spreads to every set whose column there shows the same field; another column's only to
  // the sets of the same class.
  void ResizeColumn(TColumndefs& set, int column, std::int32_t width, bool mainColumn);
  // Makes `column` the sort column of `set` and of every set of the same class.
  void SetSortColumn(TColumndefs& set, int column);

 private:
  using Key = std::pair<std::type_index, int>;

  TColumndefs* SetOfClass(std::type_index objectClass) const;

  std::map<Key, std::unique_ptr<TColumndefs>> sets_;
  TGetPdef onGetPDef_;
  std::function<int()> displayMode_;
  TWidthMemory widthMemory_;
  TVornObject* lastObject_ = nullptr;
  TColumndefs* lastSet_ = nullptr;
};

}  // namespace kyt
