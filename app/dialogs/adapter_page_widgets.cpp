/*
 * Connects the option pages' controls, found by numeric id, to the logic objects that hold the
 * values and apply them. The Cisco, control and band pages show the logic's values in
 * OnInitDialog, report the user's changes, and read the controls back before IsModified and Apply
 * ask the logic. The parameters page instead builds one editor widget per parameter, and these
 * write into the model's editors as the user works; Sync brings the controls back in line after
 * the model has changed. The helpers accept a null control, so a layout may lack one.
 */
#include "app/dialogs/adapter_page_widgets.h"

#include <QAbstractSlider>
#include <QApplication>
#include <QBitmap>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QSlider>

#include <algorithm>
#include <climits>

#include "app/kit/app_settings.h"
#include "app/kit/bitmap_button.h"
#include "app/kit/resource_package.h"

namespace vddialogs {

namespace {

constexpr unsigned kPageBackground = 225;

// The object name of a control is its id in decimal, so 1205 is looked up as "1205". The search
// covers all descendants and gives null when the name is missing or belongs to a widget of another
// class.
template <class T>
T* child(const QWidget* root, unsigned id) {
    return root->findChild<T*>(QString::number(id));
}

QString qtext(const std::string& text) { return QString::fromStdString(text); }

// A page's change: the logic reads it from the controls when asked.
void connectChange(COptionPage* page, QAbstractButton* button, const std::function<void()>& after = {}) {
    if (!button) return;
    // toggled also fires when code changes the tick, which is why setChecked blocks signals. The
    // page is the connection's context, so the connection ends with it. The extra step runs before
    // the notice, so that whoever hears of the change finds the logic up to date.
    QObject::connect(button, &QAbstractButton::toggled, page, [page, after](bool) {
        if (after) after();
        PageNotifyModified(page);
    });
}

void setChecked(QAbstractButton* button, bool on) {
    if (!button) return;
    const QSignalBlocker block(button);
    button->setChecked(on);
}

// Callers pass the logic's present value as fallback, so reading a page that lacks a control
// leaves that value as it was.
bool checked(const QAbstractButton* button, bool fallback) { return button ? button->isChecked() : fallback; }

void enableControl(QWidget* widget, bool on) {
    if (widget) widget->setEnabled(on);
}

void showPicture(QLabel* label, const vdkit::ResourcePackage& package, AdapterInfoView::Picture state,
                 unsigned bitmap) {
    if (!label) return;
    switch (state) {
    case AdapterInfoView::Picture::Hidden: label->hide(); return;
    case AdapterInfoView::Picture::Shown: {
        // The pictures are drawn on the cut colour, which is left out.
        QPixmap picture = QPixmap::fromImage(package.image(bitmap));
        picture.setMask(picture.createMaskFromColor(QColor::fromRgb(vdkit::kMaskColour), Qt::MaskInColor));
        label->setPixmap(picture);
        label->show();
        return;
    }
    // The label keeps whatever it already shows.
    case AdapterInfoView::Picture::Unchanged: return;
    }
}

}  // namespace

void setPageBackground(vdmain::CSettingPage& page, const vdkit::ResourcePackage& package) {
    const QImage picture = package.image(kPageBackground);
    if (!picture.isNull()) page.SetBackground(picture);
}

// ---- information page

CAdapterInfoPage::CAdapterInfoPage(AdapterPageEnv& env, const vdkit::ResourcePackage& package, uint32_t supportedBands,
                                   QWidget* parent)
    : COptionPage(parent), env_(env), package_(package), supported_(supportedBands) {}

void CAdapterInfoPage::OnInitDialog() {
    setPageBackground(*this, package_);
    const AdapterInfoView view = LoadAdapterInfo(env_, supported_, env_.strings.text(4100));
    const std::pair<unsigned, QString> texts[] = {
        {1119, view.description}, {1136, view.driverVersion}, {1137, view.driverDate},
        {1138, view.company},     {1139, view.mac},
    };
    for (const auto& [id, text] : texts)
        if (auto* label = child<QLabel>(this, id)) label->setText(text);
    showPicture(child<QLabel>(this, 1166), package_, view.band, view.bandBitmap);
    showPicture(child<QLabel>(this, 1167), package_, view.fiveG, view.fiveGBitmap);
}

// ---- Cisco page

CCcxPage::CCcxPage(AdapterPageEnv& env, const vdkit::ResourcePackage& package, QWidget* parent)
    : COptionPage(parent), env_(env), package_(package) {}

void CCcxPage::OnInitDialog() {
    setPageBackground(*this, package_);
    enable_ = child<QCheckBox>(this, 1205);
    radioMgr_ = child<QCheckBox>(this, 1203);
    mixedCell_ = child<QCheckBox>(this, 1204);
    showValues();
    // The order matters: read stores the new tick first, so that OptionsEnabled is asked about the
    // changed record. Showing first would put the old value back over the user's click.
    connectChange(this, enable_, [this] {
        read();
        showValues();
    });
    connectChange(this, radioMgr_);
    connectChange(this, mixedCell_);
}

void CCcxPage::read() {
    // Values are brought to 1 or 0 even when the control is missing: a stored 2 becomes 1. Greyed
    // boxes are read too, as disabling a box does not clear its tick.
    logic_.record.EnableCcx = checked(enable_, logic_.record.EnableCcx) ? 1 : 0;
    logic_.record.EnableRadioMgr = checked(radioMgr_, logic_.record.EnableRadioMgr) ? 1 : 0;
    logic_.record.EnableMixedCell = checked(mixedCell_, logic_.record.EnableMixedCell) ? 1 : 0;
}

void CCcxPage::showValues() {
    setChecked(enable_, logic_.record.EnableCcx != 0);
    setChecked(radioMgr_, logic_.record.EnableRadioMgr != 0);
    setChecked(mixedCell_, logic_.record.EnableMixedCell != 0);
    enableControl(radioMgr_, logic_.OptionsEnabled());
    enableControl(mixedCell_, logic_.OptionsEnabled());
}

bool CCcxPage::IsModified() {
    read();
    return logic_.IsModified();
}

bool CCcxPage::Apply() {
    read();
    return logic_.Apply(env_);
}

// ---- control page

CAdapterCtrlPage::CAdapterCtrlPage(AdapterPageEnv& env, const vdkit::ResourcePackage& package, QWidget* parent)
    : COptionPage(parent), env_(env), package_(package) {}

void CAdapterCtrlPage::OnInitDialog() {
    setPageBackground(*this, package_);
    thisProgram_ = child<QRadioButton>(this, 1044);
    vendorTool_ = child<QRadioButton>(this, 1045);
    windowsMode_ = child<QCheckBox>(this, 1046);
    agentIcon_ = child<QCheckBox>(this, 1047);
    indicator_ = child<QCheckBox>(this, 1048);
    // Init must come before showValues, which copies the logic's values over the ticks of the
    // layout.
    logic_.Init(env_);
    showValues();
    // Builds the handler for one of the two radio buttons. It reads the page first, so that ticks
    // not yet stored are known to ChooseManager, and then shows the values and enabled states that
    // result from the choice.
    auto manager = [this](bool vendor) {
        return [this, vendor] {
            read();
            logic_.ChooseManager(vendor);
            showValues();
        };
    };
    if (thisProgram_)
        connect(thisProgram_, &QAbstractButton::clicked, this, [this, choose = manager(false)] {
            choose();
            PageNotifyModified(this);
        });
    if (vendorTool_)
        connect(vendorTool_, &QAbstractButton::clicked, this, [this, choose = manager(true)] {
            choose();
            PageNotifyModified(this);
        });
    for (QCheckBox* box : {windowsMode_, agentIcon_, indicator_}) connectChange(this, box);
}

void CAdapterCtrlPage::read() {
    logic_.values.vendorTool = checked(vendorTool_, logic_.values.vendorTool);
    logic_.values.windowsMode = checked(windowsMode_, logic_.values.windowsMode);
    logic_.values.agentIcon = checked(agentIcon_, logic_.values.agentIcon);
    logic_.values.indicator = checked(indicator_, logic_.values.indicator);
}

void CAdapterCtrlPage::showValues() {
    setChecked(thisProgram_, !logic_.values.vendorTool);
    setChecked(vendorTool_, logic_.values.vendorTool);
    setChecked(windowsMode_, logic_.values.windowsMode);
    setChecked(agentIcon_, logic_.values.agentIcon);
    setChecked(indicator_, logic_.values.indicator);
    enableControl(vendorTool_, logic_.VendorToolOffered());
    enableControl(windowsMode_, logic_.WindowsModeEnabled());
    enableControl(agentIcon_, logic_.AgentIconEnabled());
    enableControl(indicator_, logic_.IndicatorEnabled());
}

bool CAdapterCtrlPage::IsModified() {
    read();
    return logic_.IsModified();
}

bool CAdapterCtrlPage::Apply() {
    read();
    // Null tells the logic that there is no Cisco page to consider, either because none was linked
    // or because it has no window.
    return logic_.Apply(env_, ccx_ && ccx_->IsWindow() ? &ccx_->logic() : nullptr);
}

// ---- band page

CAdapterBandPage::CAdapterBandPage(AdapterPageEnv& env, const vdkit::ResourcePackage& package, QWidget* parent)
    : COptionPage(parent), env_(env), package_(package) {}

void CAdapterBandPage::OnInitDialog() {
    setPageBackground(*this, package_);
    a_ = child<QCheckBox>(this, 1165);
    bg_ = child<QCheckBox>(this, 1166);
    setChecked(a_, logic_.a);
    setChecked(bg_, logic_.bg);
    if (auto* note = child<QWidget>(this, 1171)) note->setVisible(CAdapterBandLogic::NoteShown(env_));
    connectChange(this, a_);
    connectChange(this, bg_);
}

void CAdapterBandPage::read() {
    logic_.a = checked(a_, logic_.a);
    logic_.bg = checked(bg_, logic_.bg);
}

bool CAdapterBandPage::IsModified() {
    read();
    return logic_.IsModified();
}

bool CAdapterBandPage::Apply() {
    read();
    return logic_.Apply(env_);
}

// ---- parameter editors

CParamEditorWidget::CParamEditorWidget(CParamEditor& editor, const vdkit::ResourcePackage& package, QWidget* subHolder,
                                       std::function<void()> changed, QWidget* parent)
    : QWidget(parent), editor_(editor), changed_(std::move(changed)) {
    const CParamDesc& desc = editor.desc();
    // The casts of the editor further down rely on this choice: a slider type must come with a
    // CParamSliderEditor, the two list types with a CParamComboEditor, and any other type with a
    // CParamEditEditor when its spin bar is asked for.
    const unsigned layout = desc.type == kParamSlider                                 ? kTemplateParamSlider
                            : (desc.type == kParamList || desc.type == kParamSubList) ? kTemplateParamCombo
                                                                                      : kTemplateParamEdit;
    // Without its layout the widget stays empty with created_ false, and the owner must check this
    // before using it.
    if (!package.loadDialog(layout, this)) return;
    created_ = true;
    if (layout == kTemplateParamEdit) {
        edit_ = child<QLineEdit>(this, 1185);
        spin_ = child<QScrollBar>(this, 1184);
        if (edit_) {
            // The limit is unsigned and Qt takes an int, so 4294967295 is cut to 2147483647
            // instead of turning negative.
            if (desc.value.type() == kValueString) edit_->setMaxLength(int(std::min<uint32_t>(desc.limit, INT_MAX)));
            // Hexadecimal numbers get no validator, as this one would refuse their letters. It
            // lets unfinished input through: an empty field or a lone "-" still reaches SetText.
            if (desc.value.type() == kValueNumber && desc.NumberBase() != 16)
                edit_->setValidator(
                    new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[-+]?[0-9]*")), edit_));
            connect(edit_, &QLineEdit::textEdited, this, [this](const QString&) { edited(); });
        }
        // The pointer is cleared along with the bar, so the check below treats it as absent.
        if (spin_ && !static_cast<CParamEditEditor&>(editor).HasSpin()) {
            delete spin_;
            spin_ = nullptr;
        }
        if (spin_) {
            // Three positions with the bar resting on the middle one leave room for a step in
            // either direction.
            spin_->setRange(0, 2);
            spin_->setValue(1);
            spin_->setInvertedAppearance(true);
            connect(spin_, &QAbstractSlider::actionTriggered, this, [this](int action) { spun(action); });
        }
    } else if (layout == kTemplateParamCombo) {
        combo_ = child<QComboBox>(this, 1185);
        if (combo_) {
            for (const ParamChoice& choice : desc.choices) combo_->addItem(qtext(choice.text));
            // Connected after the items are added: the first item added to an empty box becomes
            // current and would otherwise count as the user's choice.
            connect(combo_, &QComboBox::currentIndexChanged, this, [this](int index) { chose(index); });
        }
        if (desc.type == kParamSubList) {
            auto& list = static_cast<CParamSubComboEditor&>(editor);
            for (size_t i = 0; i < list.SubCount(); ++i) {
                // The sub-editors live in subHolder, not inside this widget, so that looking up
                // 1185 here does not find their controls. They start hidden; ShowEditor brings up
                // the one that belongs to the selected choice.
                auto* sub = new CParamEditorWidget(list.Sub(i), package, nullptr, changed_, subHolder);
                if (subHolder && subHolder->layout()) subHolder->layout()->addWidget(sub);
                sub->hide();
                subs_.push_back(sub);
            }
        }
    } else {
        slider_ = child<QSlider>(this, 1185);
        check_ = child<QCheckBox>(this, 1333);
        auto& s = static_cast<CParamSliderEditor&>(editor);
        if (slider_) {
            slider_->setRange(0, int(std::min<int64_t>(desc.LastPosition(), INT_MAX)));
            slider_->setPageStep(1);
            connect(slider_, &QSlider::valueChanged, this, [this](int position) {
                // Sync moves the slider through setValue, which emits this signal too; without the
                // test the shown position would be written back and reported as a change.
                if (syncing_) return;
                static_cast<CParamSliderEditor&>(editor_).SetPosition(position);
                if (changed_) changed_();
            });
        }
        if (auto* low = child<QLabel>(this, 1171)) low->setText(qtext(desc.minDesc));
        if (auto* high = child<QLabel>(this, 1172)) high->setText(qtext(desc.maxDesc));
        if (check_) {
            check_->setVisible(s.HasDefaultCheck());
            connect(check_, &QCheckBox::toggled, this, [this](bool on) {
                if (syncing_) return;
                static_cast<CParamSliderEditor&>(editor_).SetDefaultChecked(on);
                // The tick decides whether the slider is enabled and may change the position, so
                // both are shown again from the editor.
                Sync();
                if (changed_) changed_();
            });
        }
    }
    Sync();
}

QWidget* CParamEditorWidget::control(unsigned id) const { return child<QWidget>(this, id); }

// Copies the editor's state into the controls. While syncing_ is set the handlers return at once,
// so nothing is written back and changed_ is not called; whoever changed the model must report it.
void CParamEditorWidget::Sync() {
    syncing_ = true;
    if (edit_) edit_->setText(qtext(editor_.GetText()));
    if (combo_) {
        const QSignalBlocker block(combo_);
        combo_->setCurrentIndex(static_cast<CParamComboEditor&>(editor_).Selection());
    }
    if (slider_) {
        auto& s = static_cast<CParamSliderEditor&>(editor_);
        slider_->setValue(int(std::min<int64_t>(s.Position(), INT_MAX)));
        slider_->setEnabled(!s.DefaultChecked());
        if (check_) check_->setChecked(s.DefaultChecked());
    }
    for (CParamEditorWidget* sub : subs_) sub->Sync();
    syncing_ = false;
}

// The sub-editors sit in another holder and do not follow this widget's visibility, so they are
// set one by one. With selection 1 of three only the second is shown; with -1, or with on false,
// none is.
void CParamEditorWidget::ShowEditor(bool on) {
    setVisible(on);
    const int selected = combo_ ? static_cast<CParamComboEditor&>(editor_).Selection() : -1;
    for (size_t i = 0; i < subs_.size(); ++i) subs_[i]->setVisible(on && int(i) == selected);
}

void CParamEditorWidget::edited() {
    if (syncing_) return;
    editor_.SetText(edit_->text().toStdString());
    if (changed_) changed_();
}

// Only single steps count; page steps and dragging give direction 0 and merely recentre the bar.
// Typed text is stored first so that the step starts from what the field shows. Qt emits
// actionTriggered before the bar's new position becomes its value, so setting the slider position
// here undoes the move.
void CParamEditorWidget::spun(int action) {
    const int direction = action == QAbstractSlider::SliderSingleStepAdd   ? 1
                          : action == QAbstractSlider::SliderSingleStepSub ? -1
                                                                           : 0;
    if (direction != 0) {
        editor_.SetText(edit_ ? edit_->text().toStdString() : editor_.GetText());
        static_cast<CParamEditEditor&>(editor_).Spin(direction);
        Sync();
        if (changed_) changed_();
    }
    // The bar only reports clicks: it goes back to its middle.
    spin_->setSliderPosition(1);
}

void CParamEditorWidget::chose(int index) {
    if (syncing_) return;
    static_cast<CParamComboEditor&>(editor_).Select(index);
    // Shows the sub-editor of the new choice. isHidden is used because isVisible is also false
    // while a parent is not on screen, and the editor would then hide itself.
    ShowEditor(!isHidden());
    if (changed_) changed_();
}

// ---- parameters page

CAdapterParamPage::CAdapterParamPage(AdapterPageEnv& env, const vdkit::ResourcePackage& package, IAdapterParamApi& api,
                                     QWidget* parent)
    : COptionPage(parent), env_(env), package_(package), api_(api) {}

// Loads the model before there is a window; OnInitDialog builds the editors from it. False means
// that the page is not to be offered.
bool CAdapterParamPage::Prepare(const vdkit::CAppSettings& settings) {
    return model_.Load(settings, api_, env_.log, env_.vendor);
}

void CAdapterParamPage::OnInitDialog() {
    setPageBackground(*this, package_);
    list_ = child<QListWidget>(this, 1183);
    help_ = child<QLabel>(this, 1207);
    // Both holders are looked up before the loop, since slider editors bring labels with the same
    // ids, 1171 and 1172.
    QWidget* holder = child<QWidget>(this, 1171);
    QWidget* subHolder = child<QWidget>(this, 1172);
    for (size_t i = 0; i < model_.Count(); ++i) {
        auto* widget = new CParamEditorWidget(
            model_.Editor(i), package_, subHolder, [this] { PageNotifyModified(this); }, holder ? holder : this);
        if (!widget->created()) {
            delete widget;
            // The empty entry keeps the positions in editors_ equal to the model's indices. The
            // parameter gets no list row.
            editors_.push_back(nullptr);
            continue;
        }
        if (holder && holder->layout()) holder->layout()->addWidget(widget);
        widget->ShowEditor(false);
        editors_.push_back(widget);
        if (list_) {
            auto* item = new QListWidgetItem(qtext(model_.Editor(i).desc().name), list_);
            // Rows and model indices can differ, so the row carries its index: if the second of
            // three editors could not be made, rows 0 and 1 hold 0 and 2.
            item->setData(Qt::UserRole, int(i));
        }
    }
    if (auto* button = child<QPushButton>(this, 1210)) {
        button->setVisible(model_.DefaultOffered());
        connect(button, &QPushButton::clicked, this, [this] { ResetAll(); });
    }
    if (list_)
        connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
            // With no current row item gives null, and -1 then shows no editor.
            const QListWidgetItem* item = list_->item(row);
            ShowParameter(item ? item->data(Qt::UserRole).toInt() : -1);
        });
    ShowParameter(model_.Shown());
}

void CAdapterParamPage::ShowParameter(int index) {
    // shownWidget_ remembers the editor on screen. The model's index cannot serve for this, as
    // callers pass model_.Shown(), which may already name another parameter. The test for a
    // negative index comes first because -1 as size_t would be huge.
    if (shownWidget_ >= 0 && size_t(shownWidget_) < editors_.size() && editors_[size_t(shownWidget_)])
        editors_[size_t(shownWidget_)]->ShowEditor(false);
    model_.Show(index);
    shownWidget_ = index;
    if (index >= 0 && size_t(index) < editors_.size() && editors_[size_t(index)])
        editors_[size_t(index)]->ShowEditor(true);
    if (help_) help_->setText(model_.ShownHelp());
    if (list_) {
        for (int row = 0; row < list_->count(); ++row) {
            if (list_->item(row)->data(Qt::UserRole).toInt() != index) continue;
            // Selecting the row would otherwise emit currentRowChanged and enter this method
            // again.
            const QSignalBlocker block(list_);
            list_->setCurrentRow(row);
        }
    }
}

bool CAdapterParamPage::Apply() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ParamEnv env{api_, env_.log, env_.strings, env_.box};
    const bool done = model_.Apply(env);
    QApplication::restoreOverrideCursor();
    // Whether or not applying succeeded, the controls are filled again from the editors, so that
    // they show what the model now holds.
    for (CParamEditorWidget* widget : editors_)
        if (widget) widget->Sync();
    // After a failure the page moves to the parameter that the model now points to.
    if (!done) ShowParameter(model_.Shown());
    return done;
}

void CAdapterParamPage::ResetAll() {
    model_.ResetAll();
    for (CParamEditorWidget* widget : editors_)
        if (widget) widget->Sync();
    ShowParameter(model_.Shown());
    // Sync reports nothing, so the reset is announced here once for all parameters.
    PageNotifyModified(this);
}

}  // namespace vddialogs
