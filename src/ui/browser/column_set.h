#pragma once
// The column set of one object class: the columns an object of that class shows in a browser row.
// Widths belong to the set (a user's resize survives later descriptor queries); everything else is
// copied fresh from the object's descriptors on every lookup.
#include <cstdint>
#include <typeindex>
#include <utility>
#include <vector>

#include "model/param_defs.h"

namespace kyt {

class TVornObject;

// One column of one object class.
struct TColumnDef {
  TLParam Descriptor;  // Width is in pixels at 100 % zoom
  bool Hidden = false;
  std::int32_t Left = 0;  // pixels at 100 %: sum of the widths of the non-hidden columns before it

  // The object that holds the field, or none when the descriptor names none.
  TVornObject* FieldObject() const { return Descriptor.Obj; }
};

class TColumndefs {
 public:
  explicit TColumndefs(std::type_index objectClass);

  std::type_index ObjectClass() const { return objectClass_; }

  int Count() const { return static_cast<int>(defs_.size()); }
  TColumnDef* At(int column);
  const TColumnDef* At(int column) const;
  const std::vector<TColumnDef>& Defs() const { return defs_; }

  void SetSortable(std::vector<int> columns) { sortable_ = std::move(columns); }
  bool IsSortable(int column) const;
  int SortColumn() const { return sortColumn_; }
  void SetSortColumn(int column) { sortColumn_ = column; }

  // Creates the definitions from a first set of descriptors, widths included.
  void CreateFrom(const TLParamDef& descriptors, int count);
  // Brings the set in step with fresh descriptors of `object`: as many definitions as descriptors,
  // everything but the width copied, nothing hidden. Remembers the object it was filled for.
  void UpdateFrom(const TLParamDef& descriptors, int count, TVornObject* object);
  // The object whose descriptors the definitions hold now; definitions name that object's fields.
  TVornObject* FilledFor() const { return filledFor_; }
  void ForgetFilledFor() { filledFor_ = nullptr; }

  void ComputeLefts();

 private:
  std::type_index objectClass_;
  std::vector<TColumnDef> defs_;
  std::vector<int> sortable_;
  int sortColumn_ = -1;
  TVornObject* filledFor_ = nullptr;
};

}  // namespace kyt
