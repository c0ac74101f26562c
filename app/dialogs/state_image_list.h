#pragma once
// A list whose item images come from a grouped image list: item i shows image 0 of group i, or
// image 1 of that group while it has the focus; the list's overlay image is drawn over each.
#include <QListWidget>

#include <functional>

namespace vdmain {
class CBitmapGroupList;
}

namespace vddialogs {

class CStateImageListCtrl : public QListWidget {
public:
    explicit CStateImageListCtrl(QWidget* parent = nullptr);

    // One item per group of the list, item i with text texts(i).
    void Fill(const vdmain::CBitmapGroupList& images, const std::function<QString(int)>& texts);
    // The image index item i shows now.
    int imageIndex(int item) const;
    // The focused item, -1 for none.
    int focusedItem() const { return currentRow(); }
    void focusItem(int item);

private:
    void refreshImages();

    const vdmain::CBitmapGroupList* images_ = nullptr;
};

}  // namespace vddialogs
