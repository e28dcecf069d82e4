#include "TCameraClockRow.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include "PhotoZone.h"
#include "QtText.h"

namespace velmora {

TCameraClockRow::TCameraClockRow(QWidget* parent) : QWidget(parent) {
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(0, 0, 0, 0);
    auto* zoneLabel = new QLabel("BF_Camera Zone", this);
    row_->addWidget(zoneLabel);
    zone_ = new QLineEdit(this);
    zone_->setObjectName("EditCameraZone");
    zone_->setPlaceholderText("+02:00");
    zone_->setMaximumWidth(zone_->fontMetrics().horizontalAdvance("+00:00") * 2);
    zoneLabel->setBuddy(zone_);
    row_->addWidget(zone_);
    exifZones_ = new QCheckBox("BF_Zones Named by the Photos", this);
    exifZones_->setObjectName("ChkExifZones");
    exifZones_->setChecked(true);
    row_->addWidget(exifZones_);
    row_->addSpacing(20);
    auto* syncLabel = new QLabel("BF_Sync Points", this);
    row_->addWidget(syncLabel);
    syncs_ = new QLineEdit(this);
    syncs_->setObjectName("EditClockSyncs");
    syncs_->setPlaceholderText("2024-05-01 14:03:10@2024-05-01 12:02:55; ...");
    syncLabel->setBuddy(syncs_);
    row_->addWidget(syncs_, 1);
}

std::optional<TCameraClock> TCameraClockRow::Clock(std::string* bad) const {
    return ParseCameraClock(S(zone_->text()), S(syncs_->text()), bad);
}

std::vector<std::optional<int>> TCameraClockRow::PhotoZones(TGeoDB& db, const std::vector<int>& entries) const {
    if (!exifZones_->isChecked()) return {};
    return ZoneSeconds(StoredPhotoZoneTexts(db, entries));
}

}  // namespace velmora
