/*
 * Implements the configuration object tree: lifetime hooks, names, tree queries and edits, id and
 * request delegation, tree walks, real-time flags, streaming and the settings store. Each tree
 * edit first offers a Request up the owner chain; an answer of true means the change was taken
 * over elsewhere and is skipped here. Otherwise the collection edit runs inside a TreeChangeGuard,
 * owner_ is set or cleared, the insert or remove hooks run and the done-code is told. Unique ids,
 * requests and RunMode climb owner_ until a class overrides them; the base at the root answers 0,
 * false or null. Store and Load walk the id, the body and the sub-objects in the same order.
 */
#include "model/vorn_object.h"

#include <cstring>
#include <typeinfo>

#include "model/announce.h"
#include "model/class_registry.h"
#include "model/errors.h"
#include "model/log_sink.h"
#include "model/object_stream.h"
#include "model/tree_change.h"
#include "model/value_store.h"

namespace kyt {

TVornObject::TVornObject() = default;

// BeforeDestruction exchanges both collection pointers to null, so these frees only run for
// objects destroyed without it.
TVornObject::~TVornObject() {
  Announce(vnObjectGone, this);
  // Objects freed through TSobject::Free have already released their sub-objects in BeforeDestruction.
  if (subObjects_) TSobject::Free(subObjects_);
  if (oldSubObjects_) TSobject::Free(oldSubObjects_);
}

// Until ofConstructing is cleared here, AnnounceSelf stays silent and SetName stores without
// FieldChanged or announcement.
void TVornObject::AfterConstruction() {
  Init();
  Loaded();
  flags_ &= static_cast<std::uint8_t>(~ofConstructing);
}

// Recurses only when the collection owns its items, and only into items whose owner_ is this
// object.
void TVornObject::MarkDestroying() {
  flags_ |= ofDestroying;
  if (!subObjects_ || !subObjects_->OwnsItems()) return;
  for (TSobject* item : *subObjects_) {
    auto* sub = static_cast<TVornObject*>(item);
    if (sub && sub->owner_ == this) sub->MarkDestroying();
  }
}

// The order matters: mark the branch, release the id, announce vnToBeDeleted (only for an object
// without owner, unless ofSilentDelete is set), then free the collections. The exchanges leave
// null pointers, so the destructor does not free them again.
void TVornObject::BeforeDestruction() {
  MarkDestroying();
  ReleaseUniqueId(this, uniqueId_, false);
  if (!owner_ && !HasFlag(ofSilentDelete)) Announce(vnToBeDeleted, this);
  // Sub-objects go while this object is still whole, so their hooks may still ask it things.
  TSobject::Free(std::exchange(subObjects_, nullptr));
  TSobject::Free(std::exchange(oldSubObjects_, nullptr));
}

// Replaces every bit. A set ofRealtimeDirty also marks each ancestor ofChildRealtime, so
// ServiceRealtime from the root can descend straight to the dirty branch.
void TVornObject::SetFlags(std::uint8_t flags) {
  flags_ = flags;
  if (flags & ofRealtimeDirty)
    for (TVornObject* a = owner_; a; a = a->owner_) a->flags_ |= ofChildRealtime;
}

void TVornObject::RaiseFlags(std::uint8_t bits) {
  flags_ |= bits;
  if (bits & ofRealtimeDirty)
    for (TVornObject* a = owner_; a; a = a->owner_) a->flags_ |= ofChildRealtime;
}

void TVornObject::AnnounceSelf(std::uint32_t message, std::intptr_t extra) {
  if (!HasFlag(ofConstructing)) Announce(message, this, extra);
}

// Each item's owner_ is cleared before the collection is freed, so no item still points at this
// object while it goes.
void TVornObject::DisposeOldSubObjects() {
  TSCollection* old = std::exchange(oldSubObjects_, nullptr);
  if (!old) return;
  for (TSobject* item : *old)
    if (item) static_cast<TVornObject*>(item)->owner_ = nullptr;
  TSobject::Free(old);
}

// ---- names ----

std::string TVornObject::GetName() {
  // Falls back in order: own name, the registered name of a non-zero TypeId, then the class name
  // in brackets. Any exception is logged and gives "[Error]".
  try {
    if (!name_.empty()) return name_;
    const std::int32_t typeId = TypeId();
    std::string registered = typeId != 0 ? TypeName(typeId) : std::string();
    if (!registered.empty()) return registered;
    return "[" + ClassNameOf(typeid(*this)) + "]";
  } catch (...) {
    ReportSwallowedException(TLogModule::Model, "an object's name");
    return "[Error]";
  }
}

void TVornObject::SetName(const std::string& text) {
  // Equal text or a RejectName of true leaves everything unchanged.
  if (text == name_ || RejectName(text)) return;
  name_ = text;
  if (HasFlag(ofConstructing)) return;
  FieldChanged(FK_Text, 0, true);
  AnnounceSelf(vnNameChanged);
}

// Type id 12 at index 3 gives "12#3". An object without owner, or outside its owner's collection,
// gives "12#-1".
std::string TVornObject::GetIdText() { return std::to_string(TypeId()) + "#" + std::to_string(IndexInOwner()); }

// The base only climbs the owner chain. The first class that overrides Device answers; without one
// the answer is null.
TVornObject* TVornObject::Device() {
  try {
    return owner_ ? owner_->Device() : nullptr;
  } catch (...) {
    ReportSwallowedException(TLogModule::Model, "an owner's device");
    return nullptr;
  }
}

std::string TVornObject::DeviceName() {
  TVornObject* device = Device();
  return device ? device->GetName() : std::string();
}

// ---- tree queries ----

TVornObject* TVornObject::SubAt(std::int32_t index) const {
  // Null when there is no collection or the index is outside 0..Count-1.
  if (!subObjects_ || index < 0 || index >= subObjects_->Count()) return nullptr;
  return static_cast<TVornObject*>(*(subObjects_->begin() + index));
}

std::int32_t TVornObject::IndexOfSub(TVornObject* object) const {
  return subObjects_ && object ? subObjects_->IndexOf(object) : -1;
}

// -1 for an object without owner and for one attached by SetOwnerOutsideTree, which is not in the
// owner's collection.
std::int32_t TVornObject::IndexInOwner() const { return owner_ ? owner_->IndexOfSub(const_cast<TVornObject*>(this)) : -1; }

// True when ancestor is the object itself or any of its owners.
bool TVornObject::IsInChain(const TVornObject* object, const TVornObject* ancestor) {
  if (!ancestor) return false;
  for (const TVornObject* o = object; o; o = o->owner_)
    if (o == ancestor) return true;
  return false;
}

// Includes this object itself.
bool TVornObject::HasTypeInChain(std::int32_t typeId) const {
  for (const TVornObject* o = this; o; o = o->owner_)
    if (o->TypeId() == typeId) return true;
  return false;
}

// Looks only at direct sub-objects, comparing their 16-bit number field (FK_Word, 0).
bool TVornObject::HasSubWithNumber(std::int32_t typeId, std::int32_t number) {
  if (!subObjects_) return false;
  for (TSobject* item : *subObjects_) {
    auto* sub = static_cast<TVornObject*>(item);
    if (sub && sub->TypeId() == typeId && sub->GetFieldInt(FK_Word, 0) == number) return true;
  }
  return false;
}

// ---- tree changes ----

TSCollection* TVornObject::EnsureSubObjects() {
  // Creates a plain collection (16, 16) on first use. Classes may override this to supply a
  // different collection.
  if (!subObjects_) subObjects_ = Create<TSCollection>(16, 16);
  return subObjects_;
}

// index may equal SubCount, which appends. Even when the request is taken over, AfterInsertSub and
// rqInserted still run.
TVornObject* TVornObject::InsertSubAt(TVornObject* object, std::int32_t index, bool announce) {
  if (!subObjects_ || !object) {
    if (object) AfterInsertSub(object);
    return object;
  }
  if (index < 0 || index > SubCount()) return nullptr;
  if (!Request(object, rqInsert, 1, object, index, FK_Undefined, uniqueId_)) {
    BeforeInsertSub(object);
    AdjustInsertIndex(index, object);
    // AdjustInsertIndex may move the index, so it is clamped to 0..SubCount before the insert.
    index = std::clamp(index, 0, SubCount());
    {
      TreeChangeGuard bracket;
      subObjects_->AtInsert(index, object);
    }
    object->owner_ = this;
  }
  AfterInsertSub(object);
  Request(object, rqInserted, 1, object, index, FK_Undefined, uniqueId_);
  if (announce) object->AnnounceSelf(vnInserted);
  return object;
}

// Insert appends to a plain collection and places the object by key in a sorted one.
TVornObject* TVornObject::AddSub(TVornObject* object, bool announce) {
  if (!subObjects_ || !object) {
    if (object) AfterInsertSub(object);
    return object;
  }
  if (!Request(object, rqAdd, 1, object, SubCount(), FK_Undefined, uniqueId_)) {
    BeforeInsertSub(object);
    const std::int32_t countBefore = subObjects_->Count();
    {
      TreeChangeGuard bracket;
      subObjects_->Insert(object);
    }
    // A sorted collection without duplicates refuses an equal key; the object then stays with the caller.
    // (Counting, not IndexOf: an object without a sort key is inserted but cannot be found by key.)
    if (subObjects_->Count() == countBefore) return nullptr;
    object->owner_ = this;
  }
  AfterInsertSub(object);
  // An object appended to a plain collection is its last item: no search through the others.
  const std::int32_t last = SubCount() - 1;
  const std::int32_t index = !subObjects_->Sorted() && SubAt(last) == object ? last : IndexOfSub(object);
  Request(object, rqInserted, 1, object, index, FK_Undefined, uniqueId_);
  if (announce) object->AnnounceSelf(vnInserted);
  return object;
}

// Inserts without asking or telling Request, and refuses an object that is already a sub-object. A
// negative index means Insert (append, or by key); a larger index is cut to SubCount.
TVornObject* TVornObject::AttachSub(TVornObject* object, std::int32_t index) {
  if (!object || !subObjects_ || IndexOfSub(object) >= 0) return nullptr;
  {
    TreeChangeGuard bracket;
    BeforeInsertSub(object);
    const std::int32_t countBefore = subObjects_->Count();
    if (index < 0) {
      subObjects_->Insert(object);
    } else {
      subObjects_->AtInsert(std::min(index, SubCount()), object);
    }
    if (subObjects_->Count() == countBefore) return nullptr;  // refused, as in AddSub
    object->owner_ = this;
  }
  AfterInsertSub(object);
  return object;
}

// The request is asked first; true leaves everything to its taker. rqDeleted is told with the
// index the object had, and then the object is freed, so callers must not use the pointer
// afterwards.
void TVornObject::DeleteSub(TVornObject* object, bool announce) {
  if (!subObjects_ || !object) return;
  const std::int32_t index = subObjects_->IndexOf(object);
  if (index < 0 || Request(object, rqDelete, 1, object, index, FK_Undefined, uniqueId_)) return;
  BeforeRemoveSub(object);
  if (announce) Announce(vnToBeDeleted, object);
  {
    TreeChangeGuard bracket;
    subObjects_->Remove(object);
  }
  AfterRemoveSub(object);
  Request(object, rqDeleted, 1, object, index, FK_Undefined, uniqueId_);
  TSobject::Free(object);
  if (announce) AnnounceSelf(vnSubDeleted);
}

void TVornObject::DeleteSubAt(std::int32_t index, bool announce) {
  if (TVornObject* sub = SubAt(index)) DeleteSub(sub, announce);
}

// Frees the items but keeps the empty collection. Only an owned object announces vnSubsDirty.
void TVornObject::ClearSubObjects() {
  if (!subObjects_) return;
  {
    TreeChangeGuard bracket;
    subObjects_->FreeAll();
  }
  if (owner_) AnnounceSelf(vnSubsDirty);
}

// Takes the new collection. The replaced one waits in oldSubObjects_ so that receivers of
// vnSubsDirty can still reach its items, until DisposeOldSubObjects frees it. Every new item gets
// this owner, and its id is registered up the chain.
void TVornObject::SetSubObjects(TSCollection* collection) {
  if (collection == subObjects_) return;
  TSCollection* old = subObjects_;
  if (old) {
    DisposeOldSubObjects();  // an earlier replacement that was never announced
    oldSubObjects_ = old;
  }
  subObjects_ = collection;
  if (subObjects_) {
    for (TSobject* item : *subObjects_) {
      auto* sub = static_cast<TVornObject*>(item);
      if (!sub) continue;
      sub->owner_ = this;
      if (sub->uniqueId_ != 0) RegisterUniqueId(sub, sub->uniqueId_);
    }
  }
  if (old) AnnounceSelf(vnSubsDirty);
}

// With detach and an existing owner, the object itself leaves its former owner. Otherwise a clone
// is inserted and the original stays where it is. quiet skips both rqMoveIn and rqMovedIn. If
// AttachSub refuses, the moving object (clone or detached original) is freed and null answered.
TVornObject* TVornObject::MoveSub(TVornObject* object, bool detach, bool quiet, std::int32_t index) {
  if (!object) return nullptr;
  if (!quiet && Request(object, rqMoveIn, 1, object, index, FK_Undefined, uniqueId_)) return nullptr;
  // Moving an object under itself or one of its own descendants would make an ownership loop.
  if (detach && object->owner_ && IsInChain(this, object)) return nullptr;
  TVornObject* moving = object;
  if (!detach || !object->owner_) {
    Owned<TSobject> copy = object->Clone();
    moving = dynamic_cast<TVornObject*>(copy.get());
    if (!moving) return nullptr;
    // The copy has become moving, so the Owned wrapper gives it up here.
    copy.release();
  } else {
    TVornObject* former = object->owner_;
    // An owner that does not list the object refuses the move before anything is changed.
    if (former->IndexOfSub(object) < 0) return nullptr;
    Announce(vnToBeDeleted, object);
    {
      TreeChangeGuard bracket;
      former->subObjects_->Remove(object);
    }
    object->owner_ = nullptr;
  }
  // An index outside the current range becomes -1, which AttachSub takes as append or sorted
  // placement.
  if (index < 0 || index >= SubCount()) index = -1;
  EnsureSubObjects();
  if (!AttachSub(moving, index)) {
    TSobject::Free(moving);
    return nullptr;
  }
  AfterInsertSub(moving);
  moving->AnnounceSelf(vnInserted);
  if (!quiet) Request(moving, rqMovedIn, 1, moving, IndexOfSub(moving), FK_Undefined, uniqueId_);
  return moving;
}

// Copies only the fields StoreFields writes, through an in-memory stream; sub-objects stay as they
// are. Objects of different dynamic types throw.
void TVornObject::Assign(TVornObject& source) {
  if (typeid(source) != typeid(*this)) throw EAssertionFailed();
  TSWriter writer;
  source.StoreFields(writer);
  const std::vector<std::uint8_t> bytes = writer.TakeBytes();
  TSReader reader(bytes);
  LoadFields(reader);
  FieldChanged(FK_Undefined, 0, false);
}

// Runs only when CanDo(cdNumberSubs) is positive. A number of 0 starts at cdFirstNumber, and every
// other descendant of the same type with that number pushes it one higher. Example: siblings
// numbered 1 and 2, new object 0: 1, then 2, then 3 is stored. The walk covers all descendants,
// not only direct sub-objects.
void TVornObject::BeforeInsertSub(TVornObject* object) {
  if (CanDo(cdNumberSubs, object) <= 0) return;
  std::int64_t number = object->GetFieldInt(FK_Word, 0);
  if (number == 0) number = CanDo(cdFirstNumber, object);
  const std::int32_t typeId = object->TypeId();
  auto sameNumber = [&](TVornObject* o) {
    return o != object && o->TypeId() == typeId && o->GetFieldInt(FK_Word, 0) == number;
  };
  while (Iterate(sameNumber, true, itDescendants)) ++number;
  const auto stored = static_cast<std::uint16_t>(number);
  object->SetField(FK_Word, 0, false, &stored);
}

// The base never moves the index.
bool TVornObject::AdjustInsertIndex(std::int32_t&, TVornObject*) { return false; }

// ---- unique ids: passed up to the root; no root here manages ids ----

std::uint32_t TVornObject::AllocateUniqueId(TVornObject* object) {
  // Without a managing root, the answer is 0, so stored objects keep id 0.
  return owner_ ? owner_->AllocateUniqueId(object) : 0;
}
void TVornObject::RegisterUniqueId(TVornObject* object, std::uint32_t id) {
  if (owner_) owner_->RegisterUniqueId(object, id);
}
TVornObject* TVornObject::FindByUniqueId(std::uint32_t id, std::uint32_t flags) {
  return owner_ ? owner_->FindByUniqueId(id, flags) : nullptr;
}
void TVornObject::ReleaseUniqueId(TVornObject* object, std::uint32_t id, bool flag) {
  if (owner_) owner_->ReleaseUniqueId(object, id, flag);
}

// ---- requests ----

bool TVornObject::Request(TVornObject* object, std::int32_t code, std::int32_t count, const void* data,
                          std::int32_t index, TSFieldKind kind, std::uint32_t uniqueId) {
  // At a root that does not override this, false: nobody takes the change over, so the local
  // change goes ahead.
  return owner_ ? owner_->Request(object, code, count, data, index, kind, uniqueId) : false;
}

std::int32_t TVornObject::RunMode() { return owner_ ? owner_->RunMode() : 0; }

// The base answers 0 for every other operation: for example no numbering for cdNumberSubs, and
// deletable for cdDeleteSub.
std::int32_t TVornObject::CanDo(std::int32_t operation, TVornObject*, std::int32_t, std::int32_t depth) {
  switch (operation) {
    case cdFirstNumber:
      return 1;
    case cdPropertyFrame: {
      if (PropertyFrameClass() != TFrameClass::AllProperties) return 1;
      // A frame of all properties is worth opening only over sub-objects that can be edited so.
      TVornObject* first = SubAt(0);
      // At depth 0 the first sub-object is asked at depth 1. If it is also an all-properties
      // frame, it asks its own first at depth 2, which answers 0, so at most three levels are
      // looked at.
      return depth <= 1 && first && first->CanDo(cdPropertyFrame, nullptr, 0, depth + 1) > 0 ? 1 : 0;
    }
    default:
      return 0;
  }
}

void TVornObject::ExecuteRequest(const TVornRequest& request) {
  // The target is found by ObjectId through the owner chain. The base root finds nothing, so the
  // request is dropped.
  TVornObject* target = FindByUniqueId(request.ObjectId, 0);
  if (!target) return;
  // Texts travel as a 16-bit length and the bytes; everything else as the raw value.
  std::string text;
  const void* value = request.Value.data();
  if (request.Kind == FK_Text || request.Kind == FK_CommandText) {
    if (request.Value.size() < 2) return;
    // Little-endian length: bytes 3, 0 followed by "abc" give length 3 and the text "abc"; bytes
    // 5, 1 give 261.
    const std::size_t length = request.Value[0] | (static_cast<std::size_t>(request.Value[1]) << 8);
    if (length > request.Value.size() - 2) return;
    text.assign(reinterpret_cast<const char*>(request.Value.data() + 2), length);
    value = &text;
  } else if (request.Value.size() < 8 && (request.Code == rqSetField || request.Code == rqSetFieldDirect ||
                                         request.Code == rqSetFieldDirect2 || request.Code == rqSetFieldDirect3)) {
    return;  // every stored kind fits in eight bytes; a shorter value cannot be read safely
  }
  switch (request.Code) {
    case rqSetFieldDirect:
    case rqSetFieldDirect2:
    case rqSetFieldDirect3:
      target->SetField(request.Kind, request.FieldId, false, value);
      break;
    case rqSetField:
      EditField(target, false, request.Kind, 0, 0, value, request.FieldId);
      break;
    case rqIncrementField:
      // Increments use Delta; the Value bytes are not read.
      IncrementField(target, false, request.Kind, 0, request.Delta, request.FieldId);
      break;
    case rqDeleted:
      // Removes without asking Request or running the remove hooks.
      if (TVornObject* owner = target->owner_) {
        Announce(vnToBeDeleted, target);
        {
          TreeChangeGuard bracket;
          owner->subObjects_->Remove(target);
        }
        target->owner_ = nullptr;
        TSobject::Free(target);
        owner->AnnounceSelf(vnSubDeleted);
      }
      break;
    case rqDelete:
      if (target->owner_) target->owner_->DeleteSub(target, true);
      break;
    case rqMovedIn:
    case rqMoveIn:
      if (TVornObject* moved = FindByUniqueId(request.OtherId, 0))
        target->MoveSub(moved, true, request.Code == rqMovedIn, request.FieldId);
      break;
    default:
      break;
  }
}

// ---- tree walk ----

TVornObject* TVornObject::Iterate(const IterateAction& action, bool stopOnTrue, int mode) {
  if (mode & itSelf) {
    if (action(this) && stopOnTrue) return this;
  }
  if (!subObjects_ || !(mode & (2 | 4))) return nullptr;
  const int childMode = (mode >> 1) | (mode & 4);
  for (std::int32_t i = 0; i < SubCount(); ++i) {
    TVornObject* sub = SubAt(i);
    if (!sub) continue;
    TVornObject* found = nullptr;
    try {
      found = sub->Iterate(action, stopOnTrue, childMode);
    } catch (...) {
      ReportSwallowedException(TLogModule::Model, "a branch of a tree walk");
      found = nullptr;  // a failing branch counts as one that found nothing
    }
    if (stopOnTrue && found) return sub;  // the direct sub-object whose walk found a match
  }
  return nullptr;
}

// ---- appearance ----

std::int32_t TVornObject::GetCellImage(TSFieldKind kind, std::int32_t fieldId, const TLParam*) {
  // The notify target names the field's owner. Its image is shown only when that owner is another
  // object; otherwise -1.
  TVornObject* holder = NotifyTarget()->FindFieldOwner(kind, fieldId);
  return holder && holder != this ? holder->GetImageIndex(0, 0) : -1;
}

// Only a direct sub-object for which CanDo(cdDeleteSub) answers exactly 0.
bool TVornObject::CanDeleteSub(TVornObject* child) { return IndexOfSub(child) >= 0 && CanDo(cdDeleteSub, child) == 0; }

std::string TVornObject::ClassCaption(std::int32_t index) {
  const TClassArr classes = GetClassArr();
  if (index < 0 || index >= static_cast<std::int32_t>(classes.size())) return {};
  const std::string name = TypeName(classes[static_cast<std::size_t>(index)]);
  // An index outside GetClassArr gives an empty text. A class without registered name gives
  // "Standard Subobject".
  return name.empty() ? "Standard Subobject" : name;
}

// ---- change notification ----

void TVornObject::MarkRealtimeDirty() {
  // Raising the flag also marks every ancestor ofChildRealtime.
  AnnounceSelf(vnStatusChanged);
  RaiseFlags(ofRealtimeDirty);
}

// Works on the notify target. It descends only while ofChildRealtime is set, clearing it, and the
// base writes nothing itself.
void TVornObject::ServiceRealtime(TSWriter& writer) {
  TVornObject* target = NotifyTarget();
  target->ClearFlags(ofRealtimeDirty);
  if (!target->HasFlag(ofChildRealtime)) return;
  target->ClearFlags(ofChildRealtime);
  for (std::int32_t i = 0; i < target->SubCount(); ++i)
    if (TVornObject* sub = target->SubAt(i)) sub->ServiceRealtime(writer);
}

void TVornObject::Dispatch(TObjectMessage& message) {
  if (message.Msg == vnDeferred) {
    const auto packed = static_cast<std::uint32_t>(message.LParam);
    // LParam 0x00030007 gives HandleDeferred(3, 7). The high word passes through int16, so
    // 0xFFFF0002 gives (-1, 2).
    HandleDeferred(static_cast<std::int16_t>(packed >> 16), static_cast<std::int32_t>(packed & 0xFFFF));
  } else if (message.Msg == vnDeferred2) {
    HandleDeferred(-1, static_cast<std::int32_t>(message.LParam));
  }
}

// The flag is not counted: in nested pairs the first EndUpdate already clears it.
void TVornObject::BeginUpdate() {
  flags_ |= ofUpdating;
  AnnounceSelf(vnBeginUpdate);
}

void TVornObject::EndUpdate() {
  flags_ &= static_cast<std::uint8_t>(~ofUpdating);
  AnnounceSelf(vnEndUpdate);
}

// ---- streams ----

void TVornObject::Store(TSWriter& writer) {
  if (writer.WithIds()) {
    // An id is only allocated when the stream carries ids. At the base root it stays 0.
    if (uniqueId_ == 0) uniqueId_ = AllocateUniqueId(this);
    writer.WriteValue<std::uint32_t>(uniqueId_);
  }
  StoreBody(writer);
  StoreSubObjects(writer);
}

void TVornObject::Load(TSReader& reader) {
  // Formats up to 2 carry an extra leading byte, which is read and discarded.
  if (reader.FormatVersion() <= 2) reader.ReadValue<std::uint8_t>();  // a byte old formats carried
  if (reader.WithIds()) {
    uniqueId_ = reader.ReadValue<std::uint32_t>();
    // Registered in the reader's map, because owner_ is not yet known while loading.
    if (reader.IdMap) reader.IdMap->RegisterUniqueId(this, uniqueId_);
  }
  LoadBody(reader);
  LoadSubObjects(reader);
  // Ends construction like AfterConstruction, but without Init.
  Loaded();
  flags_ &= static_cast<std::uint8_t>(~ofConstructing);
}

void TVornObject::StoreFields(TSWriter& writer) {
  // Formats before 2 store the name as a short string; LoadFields reads it back by the same rule.
  if (writer.FormatVersion() < 2) {
    writer.WriteShortStr(name_);
  } else {
    writer.WriteStr(name_);
  }
}

void TVornObject::LoadFields(TSReader& reader) {
  name_ = reader.FormatVersion() < 2 ? reader.ReadShortStr() : reader.ReadStr();
}

void TVornObject::StoreBody(TSWriter& writer) {
  StoreFields(writer);
  // Real-time state travels only in streams that carry ids.
  if (writer.WithIds()) StoreRealtime(writer);
}

void TVornObject::LoadBody(TSReader& reader) {
  LoadFields(reader);
  if (reader.WithIds()) LoadRealtime(reader);
}

void TVornObject::StoreSubObjects(TSWriter& writer) { writer.Put(subObjects_); }

void TVornObject::LoadSubObjects(TSReader& reader) {
  // Existing sub-objects are freed first. A null record leaves the object without a collection, so
  // SubCount answers -1.
  TSobject::Free(std::exchange(subObjects_, nullptr));
  Owned<TSobject> record = reader.Get();
  if (!record) return;
  auto* collection = dynamic_cast<TSCollection*>(record.get());
  if (!collection) throw EStreamError("Sub-object record of " + GetName() + " is not a collection");
  // Every item is checked before any is adopted. On a throw, record still owns the collection and
  // frees it.
  for (TSobject* item : *collection) {
    if (!item) throw EAssertionFailed("Subobject=NIL in " + TypeName(TypeId()));
    if (!dynamic_cast<TVornObject*>(item)) throw EStreamError("Sub-object of " + GetName() + " is not an object");
  }
  subObjects_ = static_cast<TSCollection*>(record.release());
  for (TSobject* item : *subObjects_) {
    auto* sub = static_cast<TVornObject*>(item);
    sub->owner_ = this;
    if (sub->uniqueId_ != 0) RegisterUniqueId(sub, sub->uniqueId_);
  }
  // Registers this object's own id up the chain too, now that its owner chain may be set.
  if (uniqueId_ != 0) RegisterUniqueId(this, uniqueId_);
}

// ---- settings store ----

void TVornObject::SaveToStore(TValueStore& store, const std::string& section) {
  store.WriteString(section, "SClass", ClassNameOf(typeid(*this)));
  store.WriteString(section, "Name", name_);
}

void TVornObject::LoadFromStore(TValueStore& store, const std::string& section) {
  // The current name is the default, and SetName applies RejectName and the change notifications.
  SetName(store.ReadString(section, "Name", name_));
}

// ---- TWordIdColl ----

TSortKey TWordIdColl::KeyOf(TSobject* item) {
  // A loaded collection may hold anything the stream named; only configuration objects have a number.
  auto* object = dynamic_cast<TVornObject*>(item);
  // The key is the address of the number field, not a copy, so Compare reads the value as it
  // currently is.
  return reinterpret_cast<TSortKey>(object ? object->FieldAddress(FK_Word, 0) : nullptr);
}

int TWordIdColl::Compare(TSortKey key1, TSortKey key2) {
  // An item without a number field has the null key; it sorts as number 0 instead of being read.
  const auto number = [](TSortKey key) { return key ? *reinterpret_cast<const std::uint16_t*>(key) : 0; };
  const int a = number(key1);
  const int b = number(key2);
  // Numbers 3 and 7 give -1; two objects without a number field compare equal, both as 0.
  return a > b ? 1 : (a < b ? -1 : 0);
}

}  // namespace kyt
