/*
 * Lays out a column of up to four text labels, a panel of check boxes, radio buttons and push
 * buttons, and a check box at the bottom, in a frame of fixed width whose height follows its
 * content between two bounds. A change goes through up to three steps: widths first, then texts,
 * whose heights depend on the widths, then Disposer, which stacks the visible parts and shows a
 * scroll bar when they exceed the maximum height. The added controls live in one ordered list,
 * searched by name without regard to case.
 */
#include "ui/dialogues/OLSkinCadreNCheckBox.h"

#include "ui/dialogues/OLBoiteDeDialogue.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include <algorithm>

namespace {
namespace olskincadrencheckbox {

// The layout takes 2 pixels more than this from the content, so 21 in all, when the bar is shown.
constexpr int LargeurScrollBar = 19;

// The byte lengths are compared first, so names of different length never reach the Qt comparison.
bool memeNom(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && TexteQt(a).compare(TexteQt(b), Qt::CaseInsensitive) == 0;
}

} // namespace olskincadrencheckbox
} // namespace

TFrameNCheckBox::TFrameNCheckBox(QWidget* parent) : QWidget(parent)
{
    QFont police(QStringLiteral("Arial"));
    police.setPointSize(9);
    setFont(police);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    setPalette(palette);
    setFocusPolicy(Qt::TabFocus);

    panelMessages_ = new QWidget(this);
    panelMessages_->move(0, 0);
    for (int i = 0; i < 4; ++i) {
        labels_[i] = new QLabel(panelMessages_);
        labels_[i]->setWordWrap(true);
        labels_[i]->setTextFormat(Qt::PlainText);
        labels_[i]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // The first and third labels are bold, the second and fourth plain.
        QFont f = police;
        f.setBold(i == 0 || i == 2);
        labels_[i]->setFont(f);
        labels_[i]->hide();
    }
    // This panel and the bottom check box are children of panelMessages_, so moving that one
    // widget scrolls them along with the labels. The scroll bar is a child of the frame itself and
    // stays in place.
    panelCheckBox_ = new QWidget(panelMessages_);
    panelCheckBox_->hide();
    checkBoxBas_ = new QCheckBox(panelMessages_);
    checkBoxBas_->hide();
    scrollBar_ = new QScrollBar(Qt::Vertical, this);
    scrollBar_->setFocusPolicy(Qt::NoFocus);
    scrollBar_->setRange(0, 100);
    scrollBar_->hide();
    connect(scrollBar_, &QScrollBar::valueChanged, this, [this](int v) { panelMessages_->move(0, -v); });
    CalculerLargeurs();
    AppliquerTextes();
    EmpilerControles();
    Disposer();
}

TFrameNCheckBox::~TFrameNCheckBox() = default;

// The width left for wrapping text: 15 pixels of margin on each side, and the room of the scroll
// bar when it is shown. For a frame 400 wide this gives 370, or 349 with the bar.
int TFrameNCheckBox::largeurLabels() const
{
    return largeur_ - (scrollVisible_ ? olskincadrencheckbox::LargeurScrollBar + 2 : 0) - 30;
}

void TFrameNCheckBox::CalculerLargeurs()
{
    setFixedWidth(largeur_);
    panelMessages_->setFixedWidth(largeur_ - (scrollVisible_ ? olskincadrencheckbox::LargeurScrollBar + 2 : 0));
    const int w = largeurLabels();
    for (QLabel* l : labels_) {
        l->move(15, l->y());
        l->setFixedWidth(w);
    }
    checkBoxBas_->move(7, checkBoxBas_->y());
    checkBoxBas_->setFixedWidth(w);
    panelCheckBox_->move(30, panelCheckBox_->y());
    panelCheckBox_->setFixedWidth(w - 15);
    // Push buttons keep the width computed from their caption; the other controls fill the panel,
    // less 8 pixels per indent level.
    for (Entree& e : controles_)
        if (!qobject_cast<QPushButton*>(e.controle))
            e.controle->setFixedWidth(panelCheckBox_->width() - e.niveau * 8);
    EmpilerControles();
}

// Needs the label widths to be set already, since heightForWidth wraps the text at the current
// width. An empty text hides its part, which Disposer then skips. Index 4 is the bottom check box.
void TFrameNCheckBox::AppliquerTextes()
{
    for (int i = 0; i < 4; ++i) {
        labels_[i]->setText(TexteQt(textes_[i]));
        labels_[i]->setVisible(!textes_[i].empty());
        // The height the text needs (a fixed height would bound the answer).
        labels_[i]->setMinimumHeight(0);
        labels_[i]->setMaximumHeight(QWIDGETSIZE_MAX);
        labels_[i]->setFixedHeight(textes_[i].empty() ? 0 : labels_[i]->heightForWidth(labels_[i]->width()));
    }
    checkBoxBas_->setText(TexteQt(textes_[4]));
    checkBoxBas_->setVisible(!textes_[4].empty());
    checkBoxBas_->setFixedHeight(checkBoxBas_->sizeHint().height());
}

// Places the controls in list order inside their panel, 4 pixels apart, whether hidden or not. Two
// push buttons give 25 + 4 + 25 + 4 = 58, and the panel is then 56 high.
void TFrameNCheckBox::EmpilerControles()
{
    int y = 0;
    for (Entree& e : controles_) {
        e.controle->move(e.niveau * 8, y);
        e.controle->setFixedHeight(qobject_cast<QPushButton*>(e.controle) ? 25 : e.controle->sizeHint().height());
        y += e.controle->height() + 4;
    }
    panelCheckBox_->setFixedHeight(controles_.empty() ? 0 : y - 2);
}

// Stacks the visible parts from the top, y being the next free position. With two labels 20 and 30
// high, y goes to 35, then 80; the control panel moves up 7 to 73 and, if 56 high, brings y to
// 134. The tests use isHidden, which tells what was hidden explicitly, so the layout also works
// before the frame is on screen.
void TFrameNCheckBox::Disposer()
{
    if (enDisposition_)
        return;
    int y = 0;
    for (QLabel* l : labels_)
        if (!l->isHidden()) {
            l->move(15, y);
            y += l->height() + 15;
        }
    if (!panelCheckBox_->isHidden()) {
        if (y > 0)
            y -= 7;
        panelCheckBox_->move(30, y);
        if (panelCheckBox_->height() > 0)
            y += panelCheckBox_->height() + 5;
    }
    if (!checkBoxBas_->isHidden()) {
        // The check box sits at the bottom of the minimum height, or lower when the content
        // reaches further. With a minimum of 200, a box 20 high and y at 134, it goes to 176.
        checkBoxBas_->move(7, std::max(y, hauteurMin_ - checkBoxBas_->height() - 4));
        y = checkBoxBas_->y() + checkBoxBas_->height();
    }
    // Showing or hiding the bar changes the text width, so the labels wrap differently and the
    // heights just summed no longer hold. Widths and texts are redone and the layout starts again;
    // the flag makes a call arriving in between return at once, and must be cleared before the
    // nested call.
    if ((y > hauteurMax_) != scrollVisible_) {
        scrollVisible_ = !scrollVisible_;
        scrollBar_->setVisible(scrollVisible_);
        enDisposition_ = true;
        CalculerLargeurs();
        AppliquerTextes();
        enDisposition_ = false;
        Disposer();
        return;
    }
    panelMessages_->setFixedHeight(std::max(y, 0));
    // std::clamp requires a lower bound no greater than the upper one, hence the inner max: the
    // minimum height wins when it exceeds the maximum.
    setFixedHeight(std::clamp(y, hauteurMin_, std::max(hauteurMin_, hauteurMax_)));
    if (scrollVisible_) {
        scrollBar_->setGeometry(largeur_ - 18, 0, olskincadrencheckbox::LargeurScrollBar, hauteurMax_);
        // Here y is greater than hauteurMax_, so the range is positive: content of 500 in a
        // maximum of 300 scrolls from 0 to 200. Each layout returns to the top.
        scrollBar_->setRange(0, y - hauteurMax_);
        scrollBar_->setPageStep(hauteurMax_);
        scrollBar_->setValue(0);
    }
    panelMessages_->move(0, scrollVisible_ ? -scrollBar_->value() : 0);
}

// Index 0 to 3 is a label, 4 the bottom check box. An unchanged text costs no new layout.
void TFrameNCheckBox::definirTexte(int i, const std::string& t)
{
    if (textes_[i] == t)
        return;
    textes_[i] = t;
    AppliquerTextes();
    Disposer();
}

void TFrameNCheckBox::SetLibelleCheckBoxBas(const std::string& t)
{
    // The font is set before the text, because the height of the check box comes from its size
    // hint.
    QFont f = checkBoxBas_->font();
    f.setPointSize(9);
    checkBoxBas_->setFont(f);
    definirTexte(4, t);
}

void TFrameNCheckBox::SetLargeur(int v)
{
    if (v == largeur_)
        return;
    largeur_ = v;
    CalculerLargeurs();
    AppliquerTextes();
    Disposer();
}

void TFrameNCheckBox::SetHauteurMin(int v)
{
    if (v == hauteurMin_)
        return;
    hauteurMin_ = v;
    CalculerLargeurs();
    AppliquerTextes();
    Disposer();
}

void TFrameNCheckBox::SetHauteurMax(int v)
{
    if (v == hauteurMax_)
        return;
    hauteurMax_ = v;
    CalculerLargeurs();
    AppliquerTextes();
    Disposer();
}

bool TFrameNCheckBox::CheckBoxBasCochee() const { return checkBoxBas_->isChecked(); }
void TFrameNCheckBox::SetCheckBoxBasCochee(bool v) { checkBoxBas_->setChecked(v); }

void TFrameNCheckBox::AjouterCheckBox(const std::string& caption, int niveau, const std::string& nom, int position,
                                      bool coche, TSurClicControle surClic)
{
    ajouterControle(new QCheckBox(panelCheckBox_), nom, position, niveau, caption, coche, std::move(surClic));
}

void TFrameNCheckBox::AjouterRadioButton(const std::string& caption, int niveau, const std::string& nom, int position,
                                         bool coche, TSurClicControle surClic)
{
    auto* radio = new QRadioButton(panelCheckBox_);
    radio->setAutoExclusive(false); // grouped by GroupeIndex, not by parent
    ajouterControle(radio, nom, position, niveau, caption, coche, std::move(surClic));
}

void TFrameNCheckBox::AjouterBouton(const std::string& caption, const std::string& nom, int position,
                                    TSurClicControle surClic)
{
    auto* bouton = new QPushButton(panelCheckBox_);
    bouton->setFixedWidth(LargeurPrefereeBouton(bouton->font(), caption));
    ajouterControle(bouton, nom, position, 0, caption, false, std::move(surClic));
}

// Common end of the three adding methods. An empty name is replaced by the caption, and the group
// starts at 0, so radio buttons exclude one another until SetGroupeIndex separates them.
void TFrameNCheckBox::ajouterControle(QWidget* controle, const std::string& nom, int position, int niveau,
                                      const std::string& caption, bool coche, TSurClicControle surClic)
{
    auto* bouton = static_cast<QAbstractButton*>(controle);
    bouton->setText(TexteQt(caption));
    if (!qobject_cast<QPushButton*>(controle)) {
        bouton->setCheckable(true);
        bouton->setChecked(coche);
        controle->setFixedWidth(panelCheckBox_->width() - niveau * 8);
    }
    Entree e{nom.empty() ? caption : nom, controle, niveau, 0, std::move(surClic)};
    // The entry is looked up by its widget at each click, because positions shift as controls are
    // added or removed. Exclusion happens on clicks only, and setChecked does not emit clicked, so
    // the handlers of the buttons unchecked here are not run.
    connect(bouton, &QAbstractButton::clicked, this, [this, controle] {
        for (const Entree& x : controles_)
            if (x.controle == controle) {
                // A radio button of a group unchecks the others of its group.
                if (qobject_cast<QRadioButton*>(controle) && static_cast<QAbstractButton*>(controle)->isChecked())
                    for (const Entree& y : controles_)
                        if (y.controle != controle && y.groupe == x.groupe && qobject_cast<QRadioButton*>(y.controle))
                            static_cast<QAbstractButton*>(y.controle)->setChecked(false);
                if (x.surClic)
                    x.surClic(controle);
                return;
            }
    });
    // A negative position, or one at or past the end, appends.
    if (position < 0 || position >= static_cast<int>(controles_.size()))
        controles_.push_back(std::move(e));
    else
        controles_.insert(controles_.begin() + position, std::move(e));
    // A new child widget counts as hidden until shown, and the panel must be visible before
    // Disposer runs or it would get no room.
    controle->show();
    EmpilerControles();
    panelCheckBox_->setVisible(!controles_.empty());
    Disposer();
}

// Removes the first control of that name only. An unknown name removes nothing.
void TFrameNCheckBox::RetirerControle(const std::string& nom)
{
    for (auto it = controles_.begin(); it != controles_.end(); ++it)
        if (olskincadrencheckbox::memeNom(it->nom, nom)) {
            delete it->controle;
            controles_.erase(it);
            break;
        }
    EmpilerControles();
    panelCheckBox_->setVisible(!controles_.empty());
    Disposer();
}

// With duplicate names the first in list order is found. The pointer is into the vector, so adding
// or removing a control can invalidate it.
const TFrameNCheckBox::Entree* TFrameNCheckBox::entree(const std::string& nom) const
{
    for (const Entree& e : controles_)
        if (olskincadrencheckbox::memeNom(e.nom, nom))
            return &e;
    return nullptr;
}

TFrameNCheckBox::Entree* TFrameNCheckBox::entree(const std::string& nom)
{
    return const_cast<Entree*>(static_cast<const TFrameNCheckBox*>(this)->entree(nom));
}

QWidget* TFrameNCheckBox::Controle(const std::string& nom) const
{
    const Entree* e = entree(nom);
    return e ? e->controle : nullptr;
}

TSurClicControle TFrameNCheckBox::SurClic(const std::string& nom) const
{
    const Entree* e = entree(nom);
    return e ? e->surClic : TSurClicControle();
}

void TFrameNCheckBox::SetSurClic(const std::string& nom, TSurClicControle surClic)
{
    if (Entree* e = entree(nom))
        e->surClic = std::move(surClic);
}

// An unknown name or a control that is not a radio button gives 0, which is also the starting
// group.
int TFrameNCheckBox::GroupeIndex(const std::string& nom) const
{
    const Entree* e = entree(nom);
    return e && qobject_cast<QRadioButton*>(e->controle) ? e->groupe : 0;
}

void TFrameNCheckBox::SetGroupeIndex(const std::string& nom, int groupe)
{
    Entree* e = entree(nom);
    if (e && qobject_cast<QRadioButton*>(e->controle))
        e->groupe = groupe;
}

int TFrameNCheckBox::NombreControles() const
{
    int n = 0;
    for (const Entree& e : controles_)
        n += e.controle->isHidden() ? 0 : 1;
    return n;
}

// Counts from 1 and passes over hidden controls, as NombreControles does. If the second of three
// is hidden, n = 2 gives the third. A number beyond the visible ones gives an empty name.
std::string TFrameNCheckBox::NomControle(int n) const
{
    for (const Entree& e : controles_)
        if (!e.controle->isHidden() && --n == 0)
            return e.nom;
    return {};
}
