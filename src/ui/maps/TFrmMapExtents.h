#pragma once
// The extents dialog of the generated maps: latitude and longitude bounds
// in degrees, minutes and seconds with their hemisphere, the grid
// resolution, the image size and the map options; the square aspect, the
// grid optimisation and the stored defaults. OK keeps the fields as
// "BlankMapExtents" and raises a grid that is too dense.
#include <QDialog>
#include <array>
#include <functional>
#include <string>

#include "GeneratedMaps.h"

class QCheckBox;
class QBoxLayout;
class QComboBox;
class QSpinBox;

namespace velmora {

class IPrompt;
class ISettingsStore;
class TExtentsOverview;
class TGeoMap;
class TBabelfish2000;

inline constexpr const char* kMapExtentsHelpTopic = "_map_extents.htm";
inline constexpr int kMapOptionCount = 8;

struct TMapExtentsHooks {
    std::function<void(const std::string& topic)> OnHelp;
    // Loads the overview map (the time-zone map) into the view; false when
    // there is none, and the dialog shows no overview.
    std::function<bool(TGeoMap& view)> LoadOverview;
};

class TFrmMapExtents : public QDialog {
public:
    // `titleKey` is the window's caption key ("Creating a Blank Map");
    // `withGrid` shows the grid fields; `mapOptions` enables the eight
    // map options.
    TFrmMapExtents(TBabelfish2000& bf, IPrompt& prompt, ISettingsStore& store, const std::string& homeDir,
                   const std::string& titleKey, bool withGrid, bool mapOptions, TMapExtentsHooks hooks = {},
                   QWidget* parent = nullptr);

    TExtentFields Fields() const;
    void SetFields(const TExtentFields& fields);
    // The overview map; null without one.
    TExtentsOverview* Overview() { return overview_; }
    // The checked map options (Bay, Lake, River, Island, Mountain, Town,
    // City, Border).
    std::array<bool, kMapOptionCount> MapOptions() const;

    void SquareAspectClick();
    void OptimizeGridClick();
    void SetDefaultClick();
    void LoadDefaultClick();
    // Stores the fields, runs the density check (MSG_GRIDTOODENSE) and
    // accepts.
    void OkClick();

private:
    struct TAngleEdit {
        QSpinBox *Deg, *Min, *Sec;
        QComboBox* Hemisphere;
    };
    TAngleEdit AngleRow(const char* name, int maxDeg, const char* positive, const char* negative);
    static TDmsField Read(const TAngleEdit& e);
    static void Write(const TAngleEdit& e, const TDmsField& f);
    // Raises the grid when it is too dense, saying so.
    void CheckDensity();
    // The overview below the fields, following every change of them.
    void AddOverview(QBoxLayout& layout);
    void ShowExtentInOverview();

    TBabelfish2000& bf_;
    IPrompt& prompt_;
    ISettingsStore& store_;
    std::string homeDir_;
    TMapExtentsHooks hooks_;
    bool withGrid_;
    TAngleEdit minLat_{}, maxLat_{}, minLong_{}, maxLong_{};
    QSpinBox *gridDeg_, *gridMin_, *gridSec_, *width_, *height_;
    std::array<QCheckBox*, kMapOptionCount> options_{};
    TExtentsOverview* overview_ = nullptr;
};

}  // namespace velmora
