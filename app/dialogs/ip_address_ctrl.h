#pragma once
// The four-field IPv4 address control. A mask control linked to an address control proposes the
// mask of that address's class when it gets the focus while empty.
#include <QWidget>

#include <array>

#include "app/dialogs/profile_page_rules.h"

class QLineEdit;

namespace vddialogs {

class CIpAddressCtrlEx : public QWidget {
public:
    explicit CIpAddressCtrlEx(QWidget* parent = nullptr);

    IpField value() const;
    void setValue(const IpField& value);
    void clear() { setValue({}); }
    bool isBlank() const { return value().blank(); }
    void setLinked(CIpAddressCtrlEx* address) { linked_ = address; }
    QLineEdit* field(int i) const { return fields_[size_t(i)]; }

    // What getting the focus does: the class mask of the linked address into empty fields.
    void proposeMask();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::array<QLineEdit*, 4> fields_{};
    CIpAddressCtrlEx* linked_ = nullptr;
};

}  // namespace vddialogs
