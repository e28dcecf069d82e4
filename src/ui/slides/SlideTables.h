#pragma once
// The editor's two lists as drag sources and the slide list as the drop
// target. A drag carries its origin and rows in its own format, so a drop
// never depends on which widget started it.
#include <QTableWidget>
#include <functional>
#include <vector>

namespace velmora {

inline constexpr const char* kSlideRowsMimeType = "application/x-velmora-slide-rows";

enum class TSlideDragOrigin { Available, Slides };

// The data of a drag of `rows` (0-based) from `origin`, and back.
QByteArray EncodeSlideDrag(TSlideDragOrigin origin, const std::vector<int>& rows);
bool DecodeSlideDrag(const QByteArray& data, TSlideDragOrigin& origin, std::vector<int>& rows);

class TSlideTable : public QTableWidget {
public:
    TSlideTable(TSlideDragOrigin origin, QWidget* parent);
    // A drop on row `at` (0-based; the row count when below the last row).
    std::function<void(TSlideDragOrigin origin, const std::vector<int>& rows, int at)> OnDrop;
    // What a drop of `data` at `at` (viewport coordinates) does; false when
    // the data is none of the lists' rows.
    bool Drop(const QMimeData& data, QPoint at);

protected:
    QMimeData* mimeData(const QList<QTableWidgetItem*>& items) const override;
    QStringList mimeTypes() const override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    TSlideDragOrigin origin_;
};

}  // namespace velmora
