/*
 * Packs a list of row numbers and the list they came from into a drag payload, and provides the
 * two-column table that starts or receives those drags. The stream holds the origin and the count
 * as qint32, then one qint32 per row, and decoding checks each field. Each table offers only its
 * own MIME type; the slide table accepts drops and passes them to OnDrop, while the other table
 * only starts drags. Every drop is reported as a copy, so the view itself never removes rows from
 * the source.
 */
#include "SlideTables.h"

#include <QDataStream>
#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>
#include <algorithm>
#include <set>

namespace velmora {

QByteArray EncodeSlideDrag(TSlideDragOrigin origin, const std::vector<int>& rows) {
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    // For origin Slides and rows {2, 5} this writes four qint32 values: 1, 2, 2, 5.
    out << static_cast<qint32>(origin) << static_cast<qint32>(rows.size());
    for (int r : rows) out << static_cast<qint32>(r);
    return data;
}

bool DecodeSlideDrag(const QByteArray& data, TSlideDragOrigin& origin, std::vector<int>& rows) {
    QDataStream in(data);
    qint32 o = -1, count = -1;
    in >> o >> count;
    // Rejects a short stream, an origin other than 0 or 1, and a negative count or one over a
    // million before any row is read; rows is left untouched on this failure.
    if (in.status() != QDataStream::Ok || (o != 0 && o != 1) || count < 0 || count > 1000000) return false;
    rows.clear();
    for (qint32 i = 0; i < count; ++i) {
        qint32 r = -1;
        in >> r;
        // A negative or missing row fails the whole decode; rows may then hold the rows read so
        // far and origin is not set.
        if (in.status() != QDataStream::Ok || r < 0) return false;
        rows.push_back(r);
    }
    origin = static_cast<TSlideDragOrigin>(o);
    return true;
}

TSlideTable::TSlideTable(TSlideDragOrigin origin, QWidget* parent) : QTableWidget(0, 2, parent), origin_(origin) {
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(true);
    verticalHeader()->setVisible(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setStretchLastSection(true);
    // Column 0 fits eight digits plus 12 pixels of padding.
    setColumnWidth(0, fontMetrics().horizontalAdvance("00000000") + 12);
    setWordWrap(false);
    if (origin == TSlideDragOrigin::Slides) {
        setAcceptDrops(true);
        setDragDropMode(QAbstractItemView::DragDrop);
        setDropIndicatorShown(true);
    } else {
        setDragDropMode(QAbstractItemView::DragOnly);
    }
    setDefaultDropAction(Qt::CopyAction);
}

QStringList TSlideTable::mimeTypes() const {
    return {kSlideRowsMimeType};
}

QMimeData* TSlideTable::mimeData(const QList<QTableWidgetItem*>& items) const {
    std::set<int> rows;
    // A std::set keeps each row once and in ascending order, since items holds one entry per
    // selected cell: rows 4 and 1 selected across both columns give {1, 4}.
    for (const QTableWidgetItem* item : items) rows.insert(item->row());
    auto* data = new QMimeData;
    data->setData(kSlideRowsMimeType, EncodeSlideDrag(origin_, std::vector<int>(rows.begin(), rows.end())));
    return data;
}

void TSlideTable::dragEnterEvent(QDragEnterEvent* event) {
    // Only a table that accepts drops takes this format; any other drag is ignored.
    if (acceptDrops() && event->mimeData()->hasFormat(kSlideRowsMimeType)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TSlideTable::dragMoveEvent(QDragMoveEvent* event) {
    if (!acceptDrops() || !event->mimeData()->hasFormat(kSlideRowsMimeType)) {
        event->ignore();
        return;
    }
    QTableWidget::dragMoveEvent(event);
    // The lists are rebuilt from the show after a drop: nothing is removed
    // from the source by the view itself.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

bool TSlideTable::Drop(const QMimeData& data, QPoint at) {
    TSlideDragOrigin origin;
    std::vector<int> rows;
    if (!acceptDrops() || !DecodeSlideDrag(data.data(kSlideRowsMimeType), origin, rows)) return false;
    // rowAt gives -1 below the last row, which becomes rowCount and so an append: with 3 rows, a
    // drop under them reports 3.
    const int row = rowAt(at.y());
    // Returns true even without OnDrop, so the drop still counts as accepted.
    if (OnDrop) OnDrop(origin, rows, row < 0 ? rowCount() : row);
    return true;
}

void TSlideTable::dropEvent(QDropEvent* event) {
    // Drop does the work so it can be called without a drop event; the base class's dropEvent is
    // never called, so the view inserts nothing itself.
    if (!Drop(*event->mimeData(), event->position().toPoint())) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

}  // namespace velmora
