#pragma once
// The captions, hints, images and alignment of the header's columns. The header shows the columns of
// the focused row, so the model changes whenever the focus moves to a row of another class; it keeps
// the header's sections (and so their widths) wherever the column count allows.
#include <QAbstractTableModel>
#include <QPixmap>
#include <QString>
#include <vector>

namespace kyt {

struct THeaderColumn {
  QString Text;
  QString Hint;
  QPixmap Image;
  Qt::Alignment Alignment = Qt::AlignLeft | Qt::AlignVCenter;

  bool operator==(const THeaderColumn& other) const;
};

class THeaderModel final : public QAbstractTableModel {
  Q_OBJECT

 public:
  using QAbstractTableModel::QAbstractTableModel;

  void SetColumns(const std::vector<THeaderColumn>& columns);
  const std::vector<THeaderColumn>& Columns() const { return columns_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  std::vector<THeaderColumn> columns_;
};

}  // namespace kyt
