/*
 * A table model with no rows whose only content is the horizontal header's captions, hints, images
 * and alignment. SetColumns resizes the model to the new column count with the matching remove or
 * insert notifications. It then reports changes only for the range of columns whose contents
 * differ.
 */
#include "ui/browser/header_model.h"

namespace kyt {

bool THeaderColumn::operator==(const THeaderColumn& other) const {
  // Images compare by QPixmap cache key, that is by shared pixmap data, not by pixel content.
  return Text == other.Text && Hint == other.Hint && Alignment == other.Alignment &&
         Image.cacheKey() == other.Image.cacheKey();
}

void THeaderModel::SetColumns(const std::vector<THeaderColumn>& columns) {
  const int now = static_cast<int>(columns_.size());
  const int wanted = static_cast<int>(columns.size());
  // Existing sections are kept and only the tail is removed or added, so the header keeps the
  // widths of the columns that remain.
  if (wanted < now) {
    beginRemoveColumns({}, wanted, now - 1);
    columns_.resize(columns.size());
    endRemoveColumns();
  } else if (wanted > now) {
    beginInsertColumns({}, now, wanted - 1);
    // Inserted columns already hold their new values, so the loop below finds them equal and they
    // do not widen the changed range.
    columns_.insert(columns_.end(), columns.begin() + now, columns.end());
    endInsertColumns();
  }
  int first = -1;
  int last = -1;
  for (int i = 0; i < wanted; ++i) {
    if (columns_[static_cast<std::size_t>(i)] == columns[static_cast<std::size_t>(i)]) continue;
    columns_[static_cast<std::size_t>(i)] = columns[static_cast<std::size_t>(i)];
    if (first < 0) first = i;
    last = i;
  }
  // One signal covers first to last, unchanged columns between them included: changes at 1 and 4
  // report 1 to 4.
  if (first >= 0) emit headerDataChanged(Qt::Horizontal, first, last);
}

int THeaderModel::rowCount(const QModelIndex&) const { return 0; }

int THeaderModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant THeaderModel::data(const QModelIndex&, int) const { return {}; }

QVariant THeaderModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
  const THeaderColumn& column = columns_[static_cast<std::size_t>(section)];
  switch (role) {
    case Qt::DisplayRole: return column.Text;
    // An empty hint and a null image give an empty QVariant, so the header shows no tooltip or
    // icon for them.
    case Qt::ToolTipRole: return column.Hint.isEmpty() ? QVariant() : QVariant(column.Hint);
    case Qt::DecorationRole: return column.Image.isNull() ? QVariant() : QVariant(column.Image);
    case Qt::TextAlignmentRole: return QVariant::fromValue(column.Alignment);
    default: return {};
  }
}

}  // namespace kyt
