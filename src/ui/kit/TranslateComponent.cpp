/*
 * Replaces "BF_" captions throughout an object tree with their translations and remembers each
 * source so later language changes can retranslate. TranslateComponent walks the tree once with a
 * visited set, covering children, widget actions and item views' models, and calls TranslateObject
 * on each object. TranslateObject asks the translator's object filter first, then handles string
 * properties and item-based widgets. Every text slot keeps a {source, shown} pair in a hidden item
 * role or a dynamic property, and TranslateText decides from that pair what to translate.
 * TranslateOnShow installs an event filter that reruns the walk on every non-spontaneous show.
 */
#include "TranslateComponent.h"
#include "QtText.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QSet>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QTreeWidget>
#include <QWidget>

namespace velmora {
namespace {

// Item roles that remember {source, shown} of the item's text, tool tip and
// status tip; far above the roles the program uses.
constexpr int kMemoryRoleBase = Qt::UserRole + 0x4246;
// Only these three roles are translated; each one keeps its memory in its own role from
// MemoryRole.
constexpr int kTranslatedRoles[] = {Qt::DisplayRole, Qt::ToolTipRole, Qt::StatusTipRole};

// Display maps to the base, tool tip to base+1 and status tip to base+2; it is only called with
// the three roles above.
int MemoryRole(int role) {
    return kMemoryRoleBase + (role == Qt::ToolTipRole ? 1 : role == Qt::StatusTipRole ? 2 : 0);
}

// Dynamic property that remembers a string property's {source, shown}.
QByteArray MemoryProperty(const char* name) {
    // For example "windowTitle" gives the dynamic property "_vlm_bf_windowTitle", so no declared
    // property is touched.
    return QByteArray("_vlm_bf_") + name;
}

// The text to show for `current` given the slot's memory; false when the text
// is not the program's "BF_" caption (then the memory is dropped).
bool TranslateText(TBabelfish2000& bf, const QString& current, QStringList& memory, QString& shown) {
    // The remembered source wins only while the slot still shows exactly what was last written.
    // For example, memory {"BF_Open", "Öffnen"} with current "Öffnen" gives source "BF_Open". A
    // current text "BF_Save" becomes its own source. Any other text leaves source empty.
    QString source;
    if (memory.size() == 2 && current == memory[1])
        source = memory[0];
    else if (current.startsWith(QLatin1String("BF_")))
        source = current;
    if (source.isEmpty()) {
        memory.clear();
        return false;
    }
    // mid(3) drops the "BF_" prefix, so "BF_Open" is looked up as "Open". The UTF-8 bytes live in
    // `key` until Translate returns.
    const QByteArray key = source.mid(3).toUtf8();
    shown = QString::fromStdString(bf.Translate(std::string_view(key.constData(), size_t(key.size()))));
    // The memory is stored as the new pair so that the next call recognises this shown text as
    // unchanged.
    memory = {source, shown};
    return true;
}

// Translates one text held in an item role. Get(role) and Set(role, value)
// reach the item's data.
template <class Get, class Set>
void TranslateItemRoles(TBabelfish2000& bf, Get&& get, Set&& set) {
    for (int role : kTranslatedRoles) {
        const QVariant value = get(role);
        QStringList memory = get(MemoryRole(role)).toStringList();
        // Roles that hold no string and have no memory are skipped, such as unset roles. A slot
        // that still has memory is processed, so its memory can be dropped.
        if (value.typeId() != QMetaType::QString && memory.isEmpty()) continue;
        QString shown;
        // Stale memory is cleared only where some existed, so items that never held a caption get
        // no write at all.
        const bool hadMemory = !memory.isEmpty();
        if (TranslateText(bf, value.toString(), memory, shown)) {
            // Items mark no access keys: a menu caption shown here loses its "&".
            shown = Q(WithoutAccelerator(S(shown)));
            // The memory keeps the text after the "&" is removed, because that is what the role
            // will hold and what the next comparison must match.
            memory[1] = shown;
            set(MemoryRole(role), memory);
            // The role is written only when the text really differs, which avoids a redundant
            // setData on the item.
            if (shown != value.toString()) set(role, shown);
        } else if (hadMemory) {
            set(MemoryRole(role), QVariant());
        }
    }
}

// Properties that hold what the user typed or the program's data.
bool IsUserText(const QObject* object, const char* name) {
    // A true result means the property is skipped: the object's name, or text the user edits, in
    // the listed widget types.
    const QByteArray n(name);
    if (n == "objectName") return true;
    if (qobject_cast<const QLineEdit*>(object) && n == "text") return true;
    if (qobject_cast<const QAbstractSpinBox*>(object) && n == "text") return true;
    if (qobject_cast<const QComboBox*>(object) && n == "currentText") return true;
    if ((qobject_cast<const QTextEdit*>(object) || qobject_cast<const QPlainTextEdit*>(object)) &&
        (n == "plainText" || n == "html" || n == "markdown" || n == "documentTitle"))
        return true;
    return false;
}

void TranslateProperties(TBabelfish2000& bf, QObject* object) {
    const QMetaObject* meta = object->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        // Only writable QString properties are candidates; reading or writing any other type would
        // lose data.
        if (p.typeId() != QMetaType::QString || !p.isWritable() || IsUserText(object, p.name())) continue;
        const QByteArray memoryName = MemoryProperty(p.name());
        QStringList memory = object->property(memoryName.constData()).toStringList();
        const QString current = p.read(object).toString();
        QString shown;
        const bool hadMemory = !memory.isEmpty();
        if (TranslateText(bf, current, memory, shown)) {
            object->setProperty(memoryName.constData(), memory);
            if (shown != current) p.write(object, shown);
        } else if (hadMemory) {
            object->setProperty(memoryName.constData(), QVariant());
        }
    }
}

void TranslateTreeItem(TBabelfish2000& bf, QTreeWidgetItem* item) {
    // Every column's roles are translated first, then each child recursively, so a whole branch is
    // covered.
    for (int c = item->columnCount() - 1; c >= 0; --c)
        TranslateItemRoles(
            bf, [&](int role) { return item->data(c, role); },
            [&](int role, const QVariant& v) { item->setData(c, role, v); });
    for (int i = item->childCount() - 1; i >= 0; --i) TranslateTreeItem(bf, item->child(i));
}

void TranslateStandardItem(TBabelfish2000& bf, QStandardItem* item) {
    // Header items that were never set come back null, so null is accepted here.
    if (item == nullptr) return;
    TranslateItemRoles(
        bf, [&](int role) { return item->data(role); },
        [&](int role, const QVariant& v) { item->setData(v, role); });
    for (int r = item->rowCount() - 1; r >= 0; --r)
        for (int c = item->columnCount() - 1; c >= 0; --c) TranslateStandardItem(bf, item->child(r, c));
}

void TranslateModel(TBabelfish2000& bf, QStandardItemModel* model) {
    // Header items are done first; the invisible root then recurses into every row and column of
    // the model.
    for (int c = model->columnCount() - 1; c >= 0; --c)
        TranslateStandardItem(bf, model->horizontalHeaderItem(c));
    for (int r = model->rowCount() - 1; r >= 0; --r) TranslateStandardItem(bf, model->verticalHeaderItem(r));
    TranslateStandardItem(bf, model->invisibleRootItem());
}

void TranslateTableItem(TBabelfish2000& bf, QTableWidgetItem* item) {
    if (item == nullptr) return;
    TranslateItemRoles(
        bf, [&](int role) { return item->data(role); },
        [&](int role, const QVariant& v) { item->setData(role, v); });
}

// Tab titles and tips; their memory sits on the page (QTabWidget) or in the
// tab's data slot (a lone QTabBar).
void TranslateTabs(TBabelfish2000& bf, QTabWidget* tabs) {
    // Each tab's memory is stored on its page widget, so it stays with that page and not with a
    // tab index.
    for (int i = tabs->count() - 1; i >= 0; --i) {
        QWidget* page = tabs->widget(i);
        struct {
            const char* name;
            QString (QTabWidget::*get)(int) const;
            void (QTabWidget::*set)(int, const QString&);
        } const tabSlots[] = {{"_vlm_bf_tabText", &QTabWidget::tabText, &QTabWidget::setTabText},
                              {"_vlm_bf_tabToolTip", &QTabWidget::tabToolTip, &QTabWidget::setTabToolTip}};
        for (const auto& s : tabSlots) {
            QStringList memory = page->property(s.name).toStringList();
            const QString current = (tabs->*s.get)(i);
            QString shown;
            if (TranslateText(bf, current, memory, shown)) {
                page->setProperty(s.name, memory);
                if (shown != current) (tabs->*s.set)(i, shown);
            } else {
                // Any text that is not a caption clears the page's memory for that slot.
                page->setProperty(s.name, QVariant());
            }
        }
    }
}

void TranslateTabBar(TBabelfish2000& bf, QTabBar* bar) {
    // The memory list is indexed by tab position. If the count changed, every tab starts fresh
    // from its current text; for example, 3 remembered tabs and a bar with 4 gives a list of 4
    // empty entries.
    QVariantList memories = bar->property("_vlm_bf_tabs").toList();
    if (memories.size() != bar->count()) memories = QVariantList(bar->count());
    for (int i = bar->count() - 1; i >= 0; --i) {
        QStringList memory = memories[i].toStringList();
        QString shown;
        if (TranslateText(bf, bar->tabText(i), memory, shown)) bar->setTabText(i, shown);
        memories[i] = memory;
    }
    bar->setProperty("_vlm_bf_tabs", memories);
}

void TranslateLists(TBabelfish2000& bf, QObject* object) {
    // The casts are tried in order and only the first match is handled, so each object gets one
    // list treatment.
    if (auto* combo = qobject_cast<QComboBox*>(object)) {
        for (int i = combo->count() - 1; i >= 0; --i)
            TranslateItemRoles(
                bf, [&](int role) { return combo->itemData(i, role); },
                [&](int role, const QVariant& v) { combo->setItemData(i, v, role); });
    } else if (auto* list = qobject_cast<QListWidget*>(object)) {
        for (int i = list->count() - 1; i >= 0; --i) {
            QListWidgetItem* item = list->item(i);
            TranslateItemRoles(
                bf, [&](int role) { return item->data(role); },
                [&](int role, const QVariant& v) { item->setData(role, v); });
        }
    } else if (auto* tree = qobject_cast<QTreeWidget*>(object)) {
        TranslateTreeItem(bf, tree->headerItem());
        for (int i = tree->topLevelItemCount() - 1; i >= 0; --i) TranslateTreeItem(bf, tree->topLevelItem(i));
    } else if (auto* table = qobject_cast<QTableWidget*>(object)) {
        for (int c = table->columnCount() - 1; c >= 0; --c)
            TranslateTableItem(bf, table->horizontalHeaderItem(c));
        for (int r = table->rowCount() - 1; r >= 0; --r) {
            TranslateTableItem(bf, table->verticalHeaderItem(r));
            for (int c = table->columnCount() - 1; c >= 0; --c) TranslateTableItem(bf, table->item(r, c));
        }
    } else if (auto* tabs = qobject_cast<QTabWidget*>(object)) {
        TranslateTabs(bf, tabs);
    } else if (auto* bar = qobject_cast<QTabBar*>(object)) {
        // A QTabWidget's own bar is done through the QTabWidget.
        if (!qobject_cast<QTabWidget*>(bar->parent())) TranslateTabBar(bf, bar);
    } else if (auto* model = qobject_cast<QStandardItemModel*>(object)) {
        TranslateModel(bf, model);
    }
}

void TranslateTree(TBabelfish2000& bf, QObject* object, QSet<QObject*>& done) {
    // The visited set stops a second visit to an object reached twice, such as an action that is
    // both a child and in a widget's actions(), or a model shared by two views.
    if (object == nullptr || done.contains(object)) return;
    done.insert(object);
    // The filter's veto is ignored here: children are still walked even when this object was
    // skipped.
    TranslateObject(bf, object);
    // Copies: translating may not add or remove objects, but be safe.
    const QObjectList children = object->children();
    for (QObject* child : children) TranslateTree(bf, child, done);
    if (auto* widget = qobject_cast<QWidget*>(object)) {
        const QList<QAction*> actions = widget->actions();
        for (QAction* action : actions) TranslateTree(bf, action, done);
    }
    // A view's model need not be among its children, so it is walked explicitly; a null model ends
    // at the null check above.
    if (auto* view = qobject_cast<QAbstractItemView*>(object)) TranslateTree(bf, view->model(), done);
}

class TTranslateOnShowFilter : public QObject {
public:
    TTranslateOnShowFilter(TBabelfish2000& bf, QObject* parent) : QObject(parent), bf_(bf) {}

protected:
    // Always returning false lets the Show event reach the widget as usual.
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Spontaneous shows (restoring a minimised window) change no language.
        if (event->type() == QEvent::Show && !event->spontaneous()) TranslateComponent(bf_, watched);
        return false;
    }

private:
    TBabelfish2000& bf_;
};

}  // namespace

bool TranslateObject(TBabelfish2000& bf, QObject* object) {
    if (object == nullptr) return false;
    // With no filter set, every object is translated.
    if (bf.OnFilterObject && !bf.OnFilterObject(object)) return false;
    TranslateProperties(bf, object);
    TranslateLists(bf, object);
    return true;
}

void TranslateComponent(TBabelfish2000& bf, QObject* object) {
    QSet<QObject*> done;
    TranslateTree(bf, object, done);
}

void SetObjectFilter(TBabelfish2000& bf, std::function<bool(QObject*)> filter) {
    if (!filter) {
        bf.OnFilterObject = nullptr;
        return;
    }
    // The QObject filter is wrapped into the translator's void* callback, which casts back before
    // calling it.
    bf.OnFilterObject = [f = std::move(filter)](void* object) { return f(static_cast<QObject*>(object)); };
}

void TranslateOnShow(TBabelfish2000& bf, QWidget* window) {
    // The filter is parented to the window and is destroyed with it. Each call installs another
    // filter.
    window->installEventFilter(new TTranslateOnShowFilter(bf, window));
}

}  // namespace velmora
