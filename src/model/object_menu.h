#pragma once
// Context-menu entries as objects build them, free of any user-interface library: the browser turns
// the list into its own menu and hands the chosen entry back to the object that built it.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kyt {

class TVornObject;

// Command codes of the entries the base object builds; classes add their own above these.
enum TMenuCommand : std::uint16_t {
  mcInsertSub = 1,  // a new sub-object of the class in Key, at the end of Obj's sub-objects
  mcInsert = 2,     // a new sibling of the class in Key, at Obj's position
  mcDelete = 3,     // Obj, after the user confirms
  mcAdd = 4,        // a new sibling of the class in Key, at the end of Obj's owner
  mcEdit = 5,       // opens the property editor of Target
  mcTrack = 7,      // opens a browser of the objects referring to Obj
  mcExplore = 8,    // opens a browser on Target
  mcDropCopy = 9,   // offers a copy of Target (a dropped object) to Obj's owner
  mcDropMove = 10,  // offers Target (a dropped object) to Obj's owner to move it there
};

// Menu kinds: what the menu was asked for.
enum TMenuKind : int {
  mkDrop = 0,    // the drop menu
  mkRow = 1,     // an object's row
  mkObject = 3,  // an object without row context
  mkArea = 4,    // a connection's own menu
  mkField = 5,   // a field cell
};

// Context flags the browser passes with the request.
inline constexpr std::uint8_t mfRootOrForeign = 0x01;   // root, empty space, or the row's parent is not the owner
inline constexpr std::uint8_t mfParentDiffers = 0x02;   // the focused row's parent is not the clicked object's owner
inline constexpr std::uint8_t mfReferenceCell = 0x04;   // the clicked cell shows a reference

struct TMenuContext {
  std::uint8_t Flags = 0;
  std::int32_t SelectedCount = 0;
  std::uint8_t Mode = 1;
};

// Opens the windows some commands ask for; the user interface installs one when it has such windows.
class TWindowFactory {
 public:
  virtual ~TWindowFactory() = default;
  // Whether the object has a property frame to edit it in.
  virtual bool HasEditor(TVornObject& object) = 0;
  virtual void OpenEditor(TVornObject& object, int mode) = 0;
  virtual void Explore(TVornObject& object) = 0;
  virtual void Track(TVornObject& object) = 0;
  // Shows what the object holds live (a DMX block's levels) in a window of its own, one per
  // object, brought to the front when asked again; objects with nothing to show are ignored.
  virtual void ShowContent(TVornObject& object) = 0;
};

// What the window showing a menu offers the commands.
struct TMenuWindow {
  // Asks a yes/no question; without it nothing that needs confirming is done.
  std::function<bool(const std::string& question)> Confirm;
  // Told of an object a command has just inserted, so the window can select it.
  std::function<void(TVornObject* object)> ShowNewObject;
  TWindowFactory* Windows = nullptr;
};

struct TVornMenuItem {
  std::uint16_t Command = 0;
  TVornObject* Obj = nullptr;     // built the entry and carries it out
  std::uint32_t Key = 0;          // the command's argument (the class type id for insert commands)
  TMenuWindow* Window = nullptr;  // where the command's questions and results go
  TVornObject* Target = nullptr;  // what an edit or explore command opens
  std::string Caption;
  bool Enabled = true;               // a disabled entry is shown but cannot be chosen
  std::vector<TVornMenuItem> Items;  // a submenu; choosing its head does nothing
};

using TVornMenuItems = std::vector<TVornMenuItem>;

// Removes every top-level entry without sub-items that repeats the command, key and object of an
// entry further up.
void RemoveDuplicateItems(TVornMenuItems& menu);

// Carries out a chosen entry through the object that built it.
void RunMenuItem(TVornMenuItem& item);

// Asks "Confirm delete", a line break and the caption; without a window to ask, the answer is no.
bool ConfirmDelete(const TMenuWindow* window, const std::string& caption);

}  // namespace kyt
