// Translating a window tree: every "BF_" text of every kind of control, the
// object names untouched, and translating again after a language change.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QMetaProperty>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "ShellFixture.h"
#include "TranslateComponent.h"

namespace velmora::test {
namespace {

// Each entry pairs a bracketed key, the control's text without "BF_", with its translation, and
// "$$" ends each entry. Both tables use the same keys, so a second TranslateComponent pass can
// swap every text.
const char* const kEnglish =
    "[&File]=&File|$$[Open...]=&Open...|$$[Open a file]=Opens a file|$$[Photos]=Photos|$$"
    "[Photo tab]=All photos|$$[Red]=Red|$$[Name]=Name|$$[Date]=Date|$$[Window]=Main window|$$"
    "[Shown]=Shown|$$[Group]=Group|$$[Check]=Check|$$[Hint]=Hint|$$[Row]=Row|$$[Item]=Item|$$"
    "[Column]=Column|$$[Lone]=Lone|$$[Close]=Close|$$";
const char* const kGerman =
    "[&File]=&Datei|$$[Open...]=\xC3\x96&ffnen...|$$[Open a file]=\xC3\x96"
    "ffnet eine Datei|$$"
    "[Photos]=Fotos|$$[Photo tab]=Alle Fotos|$$[Red]=Rot|$$[Name]=Name|$$[Date]=Datum|$$"
    "[Window]=Hauptfenster|$$[Shown]=Gezeigt|$$[Group]=Gruppe|$$[Check]=Pr\xC3\xBC"
    "fen|$$[Hint]=Tipp|$$"
    "[Row]=Zeile|$$[Item]=Eintrag|$$[Column]=Spalte|$$[Lone]=Allein|$$[Close]=Schlie\xC3\x9F"
    "en|$$";

// Builds a QString from UTF-8 bytes for the expectations that hold non-ASCII letters.
QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// A main window with one of every translated kind of text.
struct TWindowTree {
    // The window owns everything through Qt parenting, and the members below are pointers into
    // that tree that own nothing.
    QMainWindow window;
    QMenu* file;
    QAction* open;
    QTabWidget* tabs;
    QComboBox* combo;
    QTreeWidget* tree;
    QTableWidget* table;
    QListWidget* list;
    QLabel* label;
    QGroupBox* group;
    QCheckBox* check;
    QLineEdit* edit;
    QStandardItemModel* model;
    QTabBar* loneBar;

    // Only texts that start with "BF_" are translated. "Maps", "Green", "2006" and "plain" show
    // that other texts are left alone. The object names and the edit field's typed text carry the
    // prefix too, yet must stay as they are.
    TWindowTree() {
        window.setObjectName("BF_FrmMain");
        window.setWindowTitle("BF_Window");
        // The key keeps the accelerator "&", so "[&File]" in the tables matches "BF_&File".
        file = window.menuBar()->addMenu("BF_&File");
        open = file->addAction("BF_Open...");
        open->setObjectName("BF_MenOpen");
        // The tool tip and the status tip share one key, so one entry fills two texts.
        open->setToolTip("BF_Open a file");
        open->setStatusTip("BF_Open a file");
        auto* central = new QWidget;
        auto* layout = new QVBoxLayout(central);
        tabs = new QTabWidget;
        tabs->addTab(new QWidget, "BF_Photos");
        tabs->setTabToolTip(0, "BF_Photo tab");
        tabs->addTab(new QWidget, "Maps");
        combo = new QComboBox;
        combo->addItems({"BF_Red", "Green"});
        // A combo item's tool-tip data is translated as well as its text.
        combo->setItemData(0, "BF_Hint", Qt::ToolTipRole);
        tree = new QTreeWidget;
        tree->setHeaderLabels({"BF_Name", "BF_Date"});
        auto* top = new QTreeWidgetItem(tree, QStringList{"BF_Item", "2006"});
        new QTreeWidgetItem(top, QStringList{"BF_Row"});
        table = new QTableWidget(1, 1);
        table->setHorizontalHeaderItem(0, new QTableWidgetItem("BF_Column"));
        table->setVerticalHeaderItem(0, new QTableWidgetItem("BF_Row"));
        table->setItem(0, 0, new QTableWidgetItem("BF_Item"));
        list = new QListWidget;
        list->addItems({"BF_Item", "plain"});
        label = new QLabel("BF_Shown");
        label->setToolTip("BF_Hint");
        group = new QGroupBox("BF_Group");
        check = new QCheckBox("BF_Check", group);
        // The typed text has the prefix but must not change; only the placeholder is translated.
        edit = new QLineEdit("BF_typed by the user");
        edit->setPlaceholderText("BF_Hint");
        // The model is a child of the window and is shown through a QTreeView, so its header and
        // items must be translated too.
        model = new QStandardItemModel(1, 2, &window);
        model->setHorizontalHeaderLabels({"BF_Name", "BF_Date"});
        model->setItem(0, 0, new QStandardItem("BF_Item"));
        auto* view = new QTreeView;
        view->setModel(model);
        // A tab bar on its own, outside any QTabWidget, which has to be reached separately.
        loneBar = new QTabBar;
        loneBar->addTab("BF_Lone");
        for (QWidget* w : std::initializer_list<QWidget*>{tabs, combo, tree, table, list, label, group, edit,
                                                          view, loneBar})
            layout->addWidget(w);
        window.setCentralWidget(central);
    }

    // Every text that should have been translated, in one list.
    QStringList Texts() const {
        return {window.windowTitle(),
                file->title(),
                open->text(),
                open->toolTip(),
                open->statusTip(),
                tabs->tabText(0),
                tabs->tabToolTip(0),
                tabs->tabText(1),
                combo->itemText(0),
                combo->itemData(0, Qt::ToolTipRole).toString(),
                combo->itemText(1),
                tree->headerItem()->text(0),
                tree->headerItem()->text(1),
                tree->topLevelItem(0)->text(0),
                tree->topLevelItem(0)->text(1),
                tree->topLevelItem(0)->child(0)->text(0),
                table->horizontalHeaderItem(0)->text(),
                table->verticalHeaderItem(0)->text(),
                table->item(0, 0)->text(),
                list->item(0)->text(),
                list->item(1)->text(),
                label->text(),
                label->toolTip(),
                group->title(),
                check->text(),
                edit->placeholderText(),
                model->horizontalHeaderItem(0)->text(),
                model->horizontalHeaderItem(1)->text(),
                model->item(0, 0)->text(),
                loneBar->tabText(0)};
    }
};

// The second pass starts from English texts that no longer carry "BF_". The German results show
// that TranslateComponent keeps each text's original key and translates from that key again.
TEST(TranslateComponent, TranslatesEveryKindOfTextAndAgainAfterALanguageChange) {
    TWindowTree w;
    TBabelfish2000 bf("Velmora");
    bf.LoadTranslations(kEnglish);
    TranslateComponent(bf, &w.window);
    EXPECT_EQ(w.Texts(),
              (QStringList{"Main window", "&File", "&Open...", "Opens a file", "Opens a file", "Photos",
                           "All photos",  "Maps",  "Red",      "Hint",         "Green",        "Name",
                           "Date",        "Item",  "2006",     "Row",          "Column",       "Row",
                           "Item",        "Item",  "plain",    "Shown",        "Hint",         "Group",
                           "Check",       "Hint",  "Name",     "Date",         "Item",         "Lone"}));

    bf.LoadTranslations(kGerman);
    TranslateComponent(bf, &w.window);
    EXPECT_EQ(w.Texts(), (QStringList{"Hauptfenster",
                                      "&Datei",
                                      U("\xC3\x96&ffnen..."),
                                      U("\xC3\x96"
                                        "ffnet eine Datei"),
                                      U("\xC3\x96"
                                        "ffnet eine Datei"),
                                      "Fotos",
                                      "Alle Fotos",
                                      "Maps",
                                      "Rot",
                                      "Tipp",
                                      "Green",
                                      "Name",
                                      "Datum",
                                      "Eintrag",
                                      "2006",
                                      "Zeile",
                                      "Spalte",
                                      "Zeile",
                                      "Eintrag",
                                      "Eintrag",
                                      "plain",
                                      "Gezeigt",
                                      "Tipp",
                                      "Gruppe",
                                      U("Pr\xC3\xBC"
                                        "fen"),
                                      "Tipp",
                                      "Name",
                                      "Datum",
                                      "Eintrag",
                                      "Allein"}));

    // Names and what the user typed stay as they are.
    EXPECT_EQ(w.window.objectName(), "BF_FrmMain");
    EXPECT_EQ(w.open->objectName(), "BF_MenOpen");
    EXPECT_EQ(w.edit->text(), "BF_typed by the user");
}

// After a pass, a new "BF_" text is translated from its own key and then followed through later
// language changes. A plain text the program set stays as it is on every pass.
TEST(TranslateComponent, TextsThatTheProgramReplacedAreTakenAsTheyStand) {
    TWindowTree w;
    TBabelfish2000 bf("Velmora");
    bf.LoadTranslations(kEnglish);
    TranslateComponent(bf, &w.window);
    w.label->setText("BF_Close");
    w.check->setText("Photo 12 of 40");
    w.list->item(0)->setText("BF_Close");
    bf.LoadTranslations(kGerman);
    TranslateComponent(bf, &w.window);
    EXPECT_EQ(w.label->text(), U("Schlie\xC3\x9F"
                                 "en"));
    EXPECT_EQ(w.check->text(), "Photo 12 of 40");
    EXPECT_EQ(w.list->item(0)->text(), U("Schlie\xC3\x9F"
                                         "en"));
    bf.LoadTranslations(kEnglish);
    TranslateComponent(bf, &w.window);
    EXPECT_EQ(w.check->text(), "Photo 12 of 40");
    EXPECT_EQ(w.label->text(), "Close");
}

// The filter vetoes only the group's own title, so the check box inside it is still translated.
// Passing nullptr removes the filter.
TEST(TranslateComponent, ObjectFilterVetoesOneObjectNotItsChildren) {
    TWindowTree w;
    TBabelfish2000 bf("Velmora");
    bf.LoadTranslations(kEnglish);
    SetObjectFilter(bf, [&](QObject* o) { return o != w.group; });
    TranslateComponent(bf, &w.window);
    EXPECT_EQ(w.group->title(), "BF_Group");
    EXPECT_EQ(w.check->text(), "Check");
    SetObjectFilter(bf, nullptr);
    TranslateComponent(bf, &w.window);
    EXPECT_EQ(w.group->title(), "Group");
}

// TranslateOnShow translates the window each time it is shown. Loading German while the window is
// hidden changes nothing until the next show().
TEST(TranslateComponent, WindowTranslatesItselfWhenShown) {
    TWindowTree w;
    TBabelfish2000 bf("Velmora");
    bf.LoadTranslations(kEnglish);
    TranslateOnShow(bf, &w.window);
    w.window.show();
    EXPECT_EQ(w.file->title(), "&File");
    w.window.hide();
    bf.LoadTranslations(kGerman);
    EXPECT_EQ(w.file->title(), "&File");
    w.window.show();
    EXPECT_EQ(w.file->title(), "&Datei");
    EXPECT_EQ(w.tabs->tabText(0), "Fotos");
}

// No "BF_" text is left anywhere in the translated tree (a kind of control
// the walk misses would show here).
TEST(TranslateComponent, LeavesNoPrefixedPropertyBehind) {
    // findChildren searches the whole tree but leaves out the window itself, so the window is
    // added by hand. Only QString properties are read. objectName is skipped, and so is the line
    // edit, whose text is user input.
    TWindowTree w;
    TBabelfish2000 bf("Velmora");
    bf.LoadTranslations(kGerman);
    TranslateComponent(bf, &w.window);
    QList<QObject*> all = w.window.findChildren<QObject*>();
    all << &w.window;
    for (QObject* o : all) {
        const QMetaObject* meta = o->metaObject();
        for (int i = 0; i < meta->propertyCount(); ++i) {
            const QMetaProperty p = meta->property(i);
            if (p.typeId() != QMetaType::QString || QByteArray(p.name()) == "objectName" || o == w.edit)
                continue;
            EXPECT_FALSE(p.read(o).toString().startsWith("BF_"))
                << o->metaObject()->className() << "." << p.name() << " = "
                << p.read(o).toString().toStdString();
        }
    }
}

}  // namespace
}  // namespace velmora::test
