/*
 * Builds a checkable list of landmark classes, one row per supplied class, each row showing that
 * class's symbol drawn on a 32-pixel icon, its number and the symbol's name, checked when the
 * class is visible. Classes reads the rows back in list order as class number and checked state,
 * so the caller gets the user's choices in the order it passed them in.
 */
#include "TFrmLMVisibility.h"

#include <QListWidget>
#include <QPainter>
#include <QVBoxLayout>

#include "DrawSymbol.h"
#include "OkCancelButtons.h"
#include "QtText.h"

namespace velmora {

TFrmLMVisibility::TFrmLMVisibility(const std::vector<std::pair<int, bool>>& classes,
                                   const TSymbolRepository& symbols, QWidget* parent)
    : QDialog(parent) {
    setObjectName("FrmLMVisibility");
    setWindowTitle("BF_Visibility");
    list_ = new QListWidget(this);
    list_->setObjectName("ListLMClasses");
    list_->setIconSize(QSize(32, 32));
    for (const auto& [cls, visible] : classes) {
        const TLMSymbol symbol = symbols.GetSymbol(cls);
        QPixmap icon(32, 32);
        icon.fill(QColor(238, 238, 238));
        QPainter p(&icon);
        DrawSymbolDefinition(p, {16, 16}, symbol);
        p.end();
        auto* item = new QListWidgetItem(QIcon(icon), QString::number(cls) + "  " + Q(symbol.Name), list_);
        // The class number is kept in the item's user data, so Classes reads it back without
        // parsing the row text.
        item->setData(Qt::UserRole, cls);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(visible ? Qt::Checked : Qt::Unchecked);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addWidget(OkCancelButtons(this));
    resize(300, 360);
}

std::vector<std::pair<int, bool>> TFrmLMVisibility::Classes() const {
    std::vector<std::pair<int, bool>> classes;
    for (int i = 0; i < list_->count(); ++i)
        classes.emplace_back(list_->item(i)->data(Qt::UserRole).toInt(),
                             list_->item(i)->checkState() == Qt::Checked);
    return classes;
}

}  // namespace velmora
