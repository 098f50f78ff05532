#pragma once
// The tool bar above a browser: a band of five parameter filters and the "Display" band that picks
// one of six display modes. Objects may answer their descriptor queries differently per mode.
#include <QFrame>
#include <array>
#include <cstdint>
#include <functional>

class QToolButton;

namespace kyt {

enum TDisplayMode : int {
  DisplayAuto = 0,
  DisplayValue = 1,
  DisplayPalette = 2,
  DisplayDynamic = 3,
  DisplayTime = 4,
  DisplayDelay = 5,
};

class TParameterFilter final : public QFrame {
  Q_OBJECT

 public:
  static constexpr std::uint8_t AllFilters = 63;
  static constexpr int FilterCount = 5;  // tags 1 Focus, 2 Color, 3 Beam, 4 Pattern, 5 Extra

  explicit TParameterFilter(QWidget* parent = nullptr);

  int DisplayMode() const { return displayMode_; }
  // What a click on the display button with this tag does: a new mode is stored and announced.
  void SetDisplayMode(int mode);
  std::uint8_t FilterSet() const { return filterSet_; }
  // A new set is stored and announced; the filter buttons show bits 1..5 in any case.
  void SetFilterSet(std::uint8_t filters);
  void SetOnChange(std::function<void(TParameterFilter&)> onChange) { onChange_ = std::move(onChange); }

  QWidget* FilterBar() const { return filterBar_; }
  QWidget* ParamsBar() const { return paramsBar_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FilterButtonClicked(int tag);
  void ShowState();
  void Changed();

  QWidget* filterBar_;
  QWidget* paramsBar_;
  std::array<QToolButton*, FilterCount> filterButtons_{};
  std::array<QToolButton*, 6> displayButtons_{};  // indexed by display mode
  Qt::KeyboardModifiers releaseModifiers_;
  std::uint8_t filterSet_ = AllFilters;
  int displayMode_ = DisplayAuto;
  std::function<void(TParameterFilter&)> onChange_;
};

}  // namespace kyt
