#pragma once

#include "charge/ui/FeePickers.h"

namespace his::registration {

// "专科名称": the specialties, searched by code, pinyin or wubi as the operator types.
class TfrmMZSF_ShowZKMC : public charge::PickerBase {
    Q_OBJECT
public:
    explicit TfrmMZSF_ShowZKMC(QWidget* parent = nullptr);
    void RefreshSpecialties();

protected:
    void refresh() override { RefreshSpecialties(); }
    void refillNames() override {}
};

// The specialty picker shown modally; the chosen ZKBM00 and ZKMC00.
std::optional<std::pair<QString, QString>> pickSpecialty(QWidget* parent);

} // namespace his::registration
