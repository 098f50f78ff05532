/*
 * Builds and hands out the column sets of row objects. SetFor queries the descriptors, first
 * through the hook and then from the object itself unless the hook clears doDefault. It keys each
 * set by the object's dynamic class and descriptor count, creates the set once and refills it for
 * the object on every query. A one-entry memo skips the query for repeated lookups of one object.
 * Forget clears that memo and any set's filled-for mark for a departing object.
 */
#include "ui/browser/column_cache.h"

#include <typeinfo>

#include "model/log_sink.h"
#include "model/vorn_object.h"

namespace kyt {

TParamsOpt TColumnColl::BuildOptions() const {
  TParamsOpt options;
  if (displayMode_) options.DisplayMode = displayMode_();
  return options;
}

// Scans in key order, so among several sets of one class it returns the one with the lowest
// descriptor count.
TColumndefs* TColumnColl::SetOfClass(std::type_index objectClass) const {
  for (const auto& [key, set] : sets_)
    if (key.first == objectClass) return set.get();
  return nullptr;
}

TColumndefs* TColumnColl::SetFor(std::uint32_t nodeIndex, TVornObject* object, bool force) {
  if (!object) return nullptr;
  // A set is shared by every object of its class, so the memo only holds while the set still
  // carries this object's descriptors.
  if (!force && object == lastObject_ && lastSet_ && lastSet_->FilledFor() == object) return lastSet_;
  lastObject_ = nullptr;
  lastSet_ = nullptr;
  try {
    TParamsOpt options = BuildOptions();
    TLParamDef descriptors;
    int count = 0;
    bool doDefault = true;
    // With doDefault left true, the object's own count replaces whatever the hook returned.
    if (onGetPDef_) count = onGetPDef_(object, descriptors, options, doDefault, nodeIndex);
    if (doDefault) count = object->GetParamDefs(descriptors, options);
    if (count <= 0) return nullptr;

    // typeid of *object gives the dynamic class, so two subclasses with equal counts get separate
    // sets.
    const Key key{std::type_index(typeid(*object)), count};
    auto found = sets_.find(key);
    if (found == sets_.end()) {
      auto set = std::make_unique<TColumndefs>(key.first);
      set->CreateFrom(descriptors, count);
      // Only positive remembered widths override the descriptor's; ComputeLefts then reruns
      // because widths changed.
      if (widthMemory_) {
        for (int column = 0; column < set->Count(); ++column)
          if (const std::optional<std::int32_t> width = widthMemory_(object, column); width && *width > 0)
            set->At(column)->Descriptor.Width = *width;
        set->ComputeLefts();
      }
      set->SetSortable(options.Sortable);
      // Looked up before the emplace, so a class already holding a set with another count hands it
      // its sort column.
      const TColumndefs* sibling = SetOfClass(key.first);
      set->SetSortColumn(sibling ? sibling->SortColumn() : options.SortColumn);
      found = sets_.emplace(key, std::move(set)).first;
    }
    TColumndefs* set = found->second.get();
    // A cached set is refilled on each query, which is what makes FilledFor match the memo test
    // above.
    set->UpdateFrom(descriptors, count, object);
    lastObject_ = object;
    lastSet_ = set;
    return set;
  } catch (...) {
    ReportSwallowedException(TLogModule::Ui, "an object's column descriptors");
    return nullptr;  // an object whose descriptor code fails shows no columns
  }
}

TColumnDef* TColumnColl::CellFor(std::uint32_t nodeIndex, TVornObject* object, bool force, int column) {
  TColumndefs* set = SetFor(nodeIndex, object, force);
  return set ? set->At(column) : nullptr;
}

void TColumnColl::Forget(TVornObject* object) {
  if (object == lastObject_) {
    lastObject_ = nullptr;
    lastSet_ = nullptr;
  }
  for (auto& entry : sets_)
    if (entry.second->FilledFor() == object) entry.second->ForgetFilledFor();
}

void TColumnColl::ResizeColumn(TColumndefs& set, int column, std::int32_t width, bool mainColumn) {
  TColumnDef* resized = set.At(column);
  if (!resized) return;
  resized->Descriptor.Width = width;
  set.ComputeLefts();
  const TLParam& field = resized->Descriptor;
  for (auto& [key, other] : sets_) {
    // Skips the resized set itself, and for any column but the main one, every set of another
    // class.
    if (other.get() == &set || (!mainColumn && key.first != set.ObjectClass())) continue;
    TColumnDef* def = other->At(column);
    // A set takes the width only where its column shows the same kind and field id. Sets already
    // at that width are skipped, so their lefts aren't recomputed.
    if (!def || def->Descriptor.Kind != field.Kind || def->Descriptor.FieldId != field.FieldId ||
        def->Descriptor.Width == width)
      continue;
    def->Descriptor.Width = width;
    other->ComputeLefts();
  }
}

void TColumnColl::SetSortColumn(TColumndefs& set, int column) {
  for (auto& [key, other] : sets_)
    if (key.first == set.ObjectClass()) other->SetSortColumn(column);
  // Runs after the loop, so the given set gets the column even when it isn't held in sets_.
  set.SetSortColumn(column);
}

}  // namespace kyt
