#include "gui/record_table_model.h"

#include "gui/picture_description.h"

namespace zephrane {
namespace {

// A cell shows at most this many characters of a text: a file may declare fields of a megabyte,
// and laying such a text out for a cell or its tool tip would hold the window up.
constexpr qsizetype mostShownUnits = 300;

// The beginning of a UTF-8 text as a cell shows it; only what is shown is decoded.
QString shownText(const QByteArray& utf8) {
    // A character takes at most four bytes for at least one unit, so this many bytes give more
    // units than are shown, and a character cut at their end falls beyond them.
    const qsizetype enough = 4 * mostShownUnits;
    QString text = QString::fromUtf8(QByteArrayView(utf8).first(qMin(utf8.size(), enough)));
    if (utf8.size() <= enough && text.size() <= mostShownUnits) return text;
    qsizetype end = qMin(text.size(), mostShownUnits);
    if (text[end - 1].isHighSurrogate()) --end;
    text.truncate(end);
    return text + u'\u2026';
}

}  // namespace

RecordTableModel::RecordTableModel(RecordSet& set, QObject* parent)
    : QAbstractTableModel(parent), set_(set) {
    set_.addObserver(this);
}

RecordTableModel::~RecordTableModel() {
    set_.removeObserver(this);
}

int RecordTableModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    return qMax(1, set_.rowCount());
}

int RecordTableModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    if (set_.isActive() || !everOpened_) return set_.fieldCount();
    return 1;
}

QVariant RecordTableModel::data(const QModelIndex& index, int role) const {
    if ((role != Qt::DisplayRole && role != RecordRowRole) || !set_.isActive() ||
        index.row() >= set_.rowCount())
        return QVariant();
    if (role == RecordRowRole) return index.row();
    const Value& value = set_.valueAt(index.row(), index.column());
    const FieldDef& field = set_.field(index.column());
    if (isBlobKind(field.kind)) return describePicture(value.bytes());
    if (value.isInteger()) return QString::number(value.integer());
    if (value.isBytes()) return shownText(value.bytes());
    return QString();
}

QVariant RecordTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return QVariant();
    if (orientation == Qt::Vertical) return QVariant();
    if (section < 0 || section >= set_.fieldCount() || (!set_.isActive() && everOpened_))
        return QString();
    return set_.field(section).name;
}

// The set tells before it changes and after: the grid's reset spans the change.
void RecordTableModel::structureAboutToChange() {
    beginResetModel();
}

void RecordTableModel::structureChanged() {
    if (set_.isActive()) everOpened_ = true;
    endResetModel();
    currentChanged();
}

void RecordTableModel::rowsAboutToChange() {
    beginResetModel();
}

void RecordTableModel::rowsChanged() {
    endResetModel();
}

void RecordTableModel::rowChanged(int row) {
    if (row < 0) return;
    emit dataChanged(index(row, 0), index(row, columnCount() - 1), {Qt::DisplayRole});
}

void RecordTableModel::currentChanged() {
    emit currentRowChanged(set_.currentRow());
}

}  // namespace zephrane
