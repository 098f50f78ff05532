#pragma once
// The configuration object: a named, numbered node of the object tree that owns its sub-objects,
// streams itself and exposes its data as numbered fields.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "model/collections.h"
#include "model/field_kind.h"
#include "model/object_menu.h"
#include "model/param_defs.h"
#include "model/ui_hooks.h"

namespace kyt {

class TSReader;
class TSWriter;
class TValueStore;

// Flags bits.
inline constexpr std::uint8_t ofChildRealtime = 0x02;
inline constexpr std::uint8_t ofRealtimeDirty = 0x04;
inline constexpr std::uint8_t ofDestroying = 0x08;
inline constexpr std::uint8_t ofConstructing = 0x10;
inline constexpr std::uint8_t ofSilentDelete = 0x20;
inline constexpr std::uint8_t ofUpdating = 0x80;

// Request codes: asked before a change (true = taken over elsewhere) or told after it.
enum TRequestCode : std::int32_t {
  rqSetFieldDirect = 0x1002,
  rqInserted = 0x1004,
  rqAdd = 0x1005,
  rqInsert = 0x1006,
  rqDeleted = 0x1007,
  rqDelete = 0x1008,
  rqMovedIn = 0x1009,
  rqMoveIn = 0x100A,
  rqSetField = 0x100B,
  rqIncrementField = 0x100C,
  rqSetFieldDirect2 = 0x1010,
  rqSetFieldDirect3 = 0x1011,
};

// How a cell showing one of an object's fields stands out.
struct TFieldEmphasis {
  bool Bold = false;
  bool Alert = false;    // the object wants the operator's attention: the text is red
  bool Tentative = false;  // the value shown is about to change: the text is italic
  std::string Hint;      // why, for the operator; shown as the cell's tooltip
};

// Tree walk modes: bit 1 the object, bit 2 its direct sub-objects, bit 4 further descendants.
enum TIterateMode : int {
  itSelf = 1,
  itChildren = 2,
  itSelfAndChildren = 3,
  itDescendants = 6,
  itAll = 7,
};

// CanDo operations.
enum TCanDoOp : int {
  cdNumberSubs = 1,
  cdDeleteSub = 2,
  cdIdText = 3,
  cdNoEditExplore = 7,
  cdFirstNumber = 8,
  cdPropertyFrame = 9,
  cdNoCreate = 10,
};

// A message sent to one object's own dispatch: deferred calls, the owner's periodic tick (0x844D),
// the network tick (0x844E), going offline (0x8452 with WParam 1002).
struct TObjectMessage {
  std::uint32_t Msg = 0;
  std::intptr_t WParam = 0;
  std::intptr_t LParam = 0;
  std::intptr_t Result = 0;
};
inline constexpr std::uint32_t vmOwnerTick = 0x844D;
inline constexpr std::uint32_t vmNetworkTick = 0x844E;
inline constexpr std::uint32_t vmSetOffline = 0x8452;
inline constexpr std::intptr_t vmSetOfflineCode = 1002;

// A change request received from elsewhere (ExecuteRequest).
struct TVornRequest {
  std::int32_t Code = 0;
  std::uint32_t ObjectId = 0;  // unique id of the object concerned
  std::uint32_t OtherId = 0;   // unique id of the second object (moves)
  TSFieldKind Kind = FK_Undefined;
  std::int32_t FieldId = 0;    // field id, or index for moves
  std::int32_t Delta = 0;      // increments
  std::vector<std::uint8_t> Value;  // field value bytes; texts as a 16-bit length and the bytes
};

class TVornObject : public TSobject {
 public:
  TVornObject();
  ~TVornObject() override;

  // ---- construction and destruction ----
  void AfterConstruction() override;
  void BeforeDestruction() override;
  virtual void Init() {}
  virtual void Loaded() {}

  // ---- basic state ----
  TVornObject* Owner() const { return owner_; }
  std::uint8_t Flags() const { return flags_; }
  virtual void SetFlags(std::uint8_t flags);
  // Atomic changes of single bits: real-time bits are set from adapter threads while the main thread
  // changes other bits. Setting ofRealtimeDirty marks every ancestor ofChildRealtime.
  void RaiseFlags(std::uint8_t bits);
  void ClearFlags(std::uint8_t bits) { flags_ &= static_cast<std::uint8_t>(~bits); }
  bool HasFlag(std::uint8_t flag) const { return (flags_ & flag) != 0; }
  std::uint32_t UniqueId() const { return uniqueId_; }
  void SetUniqueId(std::uint32_t id) { uniqueId_ = id; }
  TSCollection* SubObjects() const { return subObjects_; }
  TSCollection* OldSubObjects() const { return oldSubObjects_; }
  // Disposes of the collection SetSubObjects replaced, once vnSubsDirty has been delivered.
  void DisposeOldSubObjects();

  // ---- names ----
  virtual std::string GetName();
  void SetName(const std::string& text);
  const std::string& NameOrEmpty() const { return name_; }
  virtual bool RejectName(const std::string&) { return false; }
  virtual std::string GetCaption() { return GetName(); }
  virtual std::string GetIdText();
  virtual TVornObject* Device();
  std::string DeviceName();

  // ---- tree queries ----
  std::int32_t SubCount() const { return subObjects_ ? subObjects_->Count() : -1; }
  TVornObject* SubAt(std::int32_t index) const;
  std::int32_t IndexOfSub(TVornObject* object) const;
  std::int32_t IndexInOwner() const;
  bool HasSubObjects() const { return subObjects_ != nullptr; }
  static bool IsInChain(const TVornObject* object, const TVornObject* ancestor);
  bool HasTypeInChain(std::int32_t typeId) const;
  bool HasSubWithNumber(std::int32_t typeId, std::int32_t number);

  // ---- tree changes ----
  virtual TSCollection* EnsureSubObjects();
  TVornObject* InsertSubAt(TVornObject* object, std::int32_t index, bool announce);
  TVornObject* AddSub(TVornObject* object, bool announce);
  TVornObject* AttachSub(TVornObject* object, std::int32_t index);
  void DeleteSub(TVornObject* object, bool announce);
  void DeleteSubAt(std::int32_t index, bool announce);
  virtual void ClearSubObjects();
  virtual void SetSubObjects(TSCollection* collection);
  TVornObject* MoveSub(TVornObject* object, bool detach, bool quiet, std::int32_t index);
  void Assign(TVornObject& source);
  // Makes owner this object's Owner without entering it into the owner's SubObjects: for objects an
  // owner keeps beside its tree, such as a connection's DMX areas. The owner frees such objects itself.
  void SetOwnerOutsideTree(TVornObject* owner) { owner_ = owner; }

  virtual void BeforeInsertSub(TVornObject* object);
  // May change the insertion index; answers whether the index is to be used.
  virtual bool AdjustInsertIndex(std::int32_t& index, TVornObject* object);
  virtual void AfterInsertSub(TVornObject*) {}
  virtual void BeforeRemoveSub(TVornObject*) {}
  virtual void AfterRemoveSub(TVornObject*) {}
  virtual void ChildChanged(TVornObject*) {}

  // ---- unique ids (resolved by a root that manages ids; none does here) ----
  virtual std::uint32_t AllocateUniqueId(TVornObject* object);
  virtual void RegisterUniqueId(TVornObject* object, std::uint32_t id);
  virtual TVornObject* FindByUniqueId(std::uint32_t id, std::uint32_t flags);
  virtual void ReleaseUniqueId(TVornObject* object, std::uint32_t id, bool flag);

  // ---- requests ----
  virtual bool Request(TVornObject* object, std::int32_t code, std::int32_t count, const void* data,
                       std::int32_t index, TSFieldKind kind, std::uint32_t uniqueId);
  virtual void ExecuteRequest(const TVornRequest& request);
  virtual std::int32_t RunMode();
  bool IsLiveMode() { const auto m = RunMode(); return m == 2 || m == 3; }
  virtual std::int32_t CanDo(std::int32_t operation, TVornObject* object = nullptr, std::int32_t a = 0,
                             std::int32_t depth = 0);

  // ---- tree walk ----
  using IterateAction = std::function<bool(TVornObject*)>;
  virtual TVornObject* Iterate(const IterateAction& action, bool stopOnTrue, int mode);
  TVornObject* ForEachInTree(const IterateAction& action, int mode, bool stopOnTrue = false) {
    return Iterate(action, stopOnTrue, mode);
  }

  // ---- appearance ----
  virtual std::int32_t GetImageIndex(std::int32_t, std::int32_t) { return -1; }
  virtual std::int32_t GetStateIndex() { return -1; }
  virtual std::int32_t GetCellImage(TSFieldKind kind, std::int32_t fieldId, const TLParam* descriptor);
  // How a browser cell showing the field stands out; plain unless an object says otherwise.
  virtual TFieldEmphasis FieldEmphasis(TSFieldKind, std::int32_t) { return {}; }
  virtual bool CanDeleteSub(TVornObject* child);
  virtual std::int32_t ShowWindow(std::int32_t) { return 0; }
  virtual bool CanTrack() { return false; }
  virtual std::string ClassCaption(std::int32_t index);
  using TClassArr = std::vector<std::int32_t>;  // type ids of classes that may be inserted as sub-objects
  virtual TClassArr GetClassArr() { return {}; }

  // ---- what the user interface asks (object_drop.cpp) ----
  // Called when the object becomes a browser's root: it may choose the browser's pictures.
  virtual void PrepareBrowser(TBrowserSetup&) {}
  // Told when the object's node in a browser is expanded or collapsed.
  virtual void SetBrowserExpanded(bool) {}
  // Whether the object takes a drop of `dragged` (an object or a TSDdragCollection): answers the
  // object that receives it, with the operations it offers in `mode`, or none. The base asks a
  // collection's first object in its place, and otherwise passes the question to the owner.
  virtual TVornObject* CanAcceptDrop(TVornObject* dragged, TDropMode& mode, TDragInfo& info);
  // Carries out a drop of `dragged` on `target` chosen from what CanAcceptDrop offered; answers the
  // object that resulted (the copy, the moved object), or none. The base passes the drop to a
  // receiver other than itself and its owner; otherwise it copies the dragged objects under the
  // receiver ("Copy of " names) or moves them there.
  virtual TVornObject* PerformDrop(TVornObject* dragged, TVornObject* target, const TDragInfo& info,
                                   TDropAction action);
  // The property frame that shows the object; the base answers its notify target's choice, none
  // when the object is its own notify target.
  virtual TFrameClass PropertyFrameClass();

  // ---- commands and menus (object_menu.cpp) ----
  // Adds this object's entries for a menu of the kind, then lets its owner add more (depth + 1).
  virtual void BuildMenu(TMenuWindow* window, int kind, const TMenuContext& context, TVornObject* target,
                         std::int32_t fieldId, TSFieldKind fieldKind, TVornMenuItems& menu, int depth = 0);
  // Appends an entry that this object's HandleMenuCommand carries out.
  TVornMenuItem& AddCommand(TMenuWindow* window, TVornMenuItems& parent, std::uint16_t command,
                            const std::string& caption, std::uint32_t key = 0);
  virtual void HandleMenuCommand(TVornMenuItem& item);
  // The caption, prefixed by the type name and ": " when it does not already start like the type name.
  std::string DisplayCaption();
  // A new sub-object of the registered class typeId at index (negative: at the end), if GetClassArr
  // offers the class.
  TVornObject* InsertByClass(TMenuWindow* window, std::int32_t index, std::int32_t typeId);
  // A new sub-object of the class at that position of GetClassArr, placed at index (negative: at the
  // end; a sorted collection places it itself). Answers the object, or none when nothing was inserted.
  TVornObject* CreateSubAt(TMenuWindow* window, std::int32_t index, std::int32_t classIndex);
  TVornObject* CreateSubOfClass(std::int32_t classIndex);

  // ---- change notification ----
  virtual TVornObject* NotifyTarget() { return this; }
  virtual TVornObject* StatusObject() { return nullptr; }
  virtual void MarkRealtimeDirty();
  virtual void RealtimeReloaded() {}
  virtual void ServiceRealtime(TSWriter& writer);
  virtual void HandleDeferred(std::int32_t, std::int32_t) {}
  // The object's own message dispatch; numbers a class does not handle are ignored. The base answers
  // vnDeferred with HandleDeferred (high word, low word) and vnDeferred2 with HandleDeferred (-1, LParam).
  virtual void Dispatch(TObjectMessage& message);
  virtual void BeginUpdate();
  virtual void EndUpdate();
  // Announces a change about this object unless it is still being constructed.
  void AnnounceSelf(std::uint32_t message, std::intptr_t extra = 0);

  // ---- fields ----
  virtual void* FieldAddress(TSFieldKind kind, std::int32_t fieldId);
  void* FieldPointer(TSFieldKind kind, std::int32_t fieldId) { return FieldAddress(kind, fieldId); }
  virtual std::int64_t GetFieldInt(TSFieldKind kind, std::int32_t fieldId, std::int32_t a = 0, std::int32_t b = 0);
  virtual double GetFieldFloat(std::int32_t fieldId);
  double GetFieldDate(std::int32_t fieldId);
  virtual std::string GetFieldText(TSFieldKind kind, std::int32_t fieldId, std::int32_t a = 0,
                                   std::int32_t number = 0);
  virtual std::string GetParamText(const TLParam& descriptor, const TParamsOpt& options);
  virtual void SetField(TSFieldKind kind, std::int32_t fieldId, bool broadcast, const void* value);
  virtual void SetFieldEx(TSFieldKind kind, std::int32_t fieldId, std::int32_t param1, std::int32_t param2,
                          bool broadcast, const void* value);
  virtual void FieldChanged(TSFieldKind kind, std::int32_t fieldId, bool quiet);
  virtual bool ValidateFieldChange(bool increment, TSFieldKind kind, const void* value, std::int32_t fieldId);
  virtual bool CanIncrement(TSFieldKind kind);
  virtual std::string FormatChoice(TSFieldKind kind, std::int32_t fieldId, std::int32_t value, std::int32_t index);
  virtual TVornObject* FindFieldOwner(TSFieldKind, std::int32_t) { return nullptr; }
  virtual std::int32_t FieldRequest(TSFieldKind kind, std::int32_t fieldId, std::int32_t request, void* data);
  virtual int CompareField(TVornObject& other, TSFieldKind kind, std::int32_t fieldId);
  virtual TChoiceList GetFieldItems(TSFieldKind kind, std::int32_t fieldId);

  // ---- property descriptors ----
  virtual int GetParamDefs(TLParamDef& list, const TParamsOpt& options);
  void AddParamDef(TLParamDef& list, int index, TSFieldKind kind, int fieldId, const std::string& caption, int width,
                   std::uint32_t options = 0, std::uint32_t statusMask = 0, std::uint32_t dataMask = 0,
                   TVornObject* obj = nullptr);
  virtual void AddParamDefNext(TLParamDef& list, int& counter, TSFieldKind kind, int fieldId,
                               const std::string& caption, int width, std::uint32_t options = 0,
                               std::uint32_t statusMask = 0, std::uint32_t dataMask = 0, TVornObject* obj = nullptr);
  virtual std::string GetColumnCaption(TSFieldKind kind, std::int32_t fieldId);
  TChoiceList SubObjectList(bool withNoneEntry);

  // ---- streams ----
  void Load(TSReader& reader) override;
  void Store(TSWriter& writer) override;
  virtual void StoreFields(TSWriter& writer);
  virtual void LoadFields(TSReader& reader);
  virtual void StoreBody(TSWriter& writer);
  virtual void LoadBody(TSReader& reader);
  virtual void StoreRealtime(TSWriter&) {}
  virtual void LoadRealtime(TSReader&) {}
  virtual void StoreSubObjects(TSWriter& writer);
  virtual void LoadSubObjects(TSReader& reader);

  // ---- settings store ----
  // Writes this object's values into one section of a sectioned store: "SClass" (the class name) and
  // "Name"; descendants add theirs after calling the inherited version.
  virtual void SaveToStore(TValueStore& store, const std::string& section);
  // Reads back what SaveToStore wrote; without a stored "Name" the current name stays.
  virtual void LoadFromStore(TValueStore& store, const std::string& section);

 protected:
  // Stores a value under the compare-and-set rule of its kind; answers whether anything changed.
  bool StoreFieldValue(TSFieldKind kind, std::int32_t fieldId, void* address, const void* value);
  // The value text of a field by kind: decimal for the integer kinds, "On"/"Off" for flags and for a
  // bit (the low word of number, from 1) of an integer field, a duration, date, percentage or GUID
  // for those kinds; "??" for a kind without a text of its own.
  std::string ValueText(TSFieldKind kind, const void* address, std::int32_t number);
  std::string ReferenceText(const TUniqueRef& ref);

 private:
  void MarkDestroying();
  bool OwnerSortsByThisField(const void* fieldAddress);
  TSortedCollection* OwnerSortedCollection() const;

  TVornObject* owner_ = nullptr;
  std::atomic<std::uint8_t> flags_{ofConstructing};
  TSCollection* subObjects_ = nullptr;
  TSCollection* oldSubObjects_ = nullptr;
  std::uint32_t uniqueId_ = 0;
  std::string name_;
};

// The single entry point of user edits: validates (when asked), offers the change to the request hook
// and stores it through SetFieldEx. Answers whether the edit was accepted.
bool EditField(TVornObject* object, bool validate, TSFieldKind kind, std::int32_t param1, std::int32_t param2,
               const void* value, std::int32_t fieldId);
// Steps a numeric field by delta within its kind's range (mouse wheel, faders).
bool IncrementField(TVornObject* object, bool validate, TSFieldKind kind, std::int32_t param, std::int32_t delta,
                    std::int32_t fieldId);

// A copy of the object with its sub-objects, made through its stream; unless names are preserved, a
// copy that has a name is named "Copy of " and the original's name. None when the class cannot be
// copied.
Owned<TVornObject> CopyObject(TVornObject& object, bool preserveNames = false);

// Builds a pick-list by asking producer for the texts of 0, 1, 2... until an empty text, a text starting
// with "?", or maximum + 1 texts.
TChoiceList ChoiceList(const std::function<std::string(std::int32_t)>& producer, std::int32_t maximum);

// Sorted collection of configuration objects keyed by their 16-bit number field (FK_Word, 0).
class TWordIdColl : public TSortedCollection {
 public:
  explicit TWordIdColl(std::int32_t limit = 16, std::int32_t delta = 16) : TSortedCollection(limit, delta) {}
  TSortKey KeyOf(TSobject* item) override;
  int Compare(TSortKey key1, TSortKey key2) override;
};

}  // namespace kyt
