/*
 * Wraps a string list in a skinned frame with its own scroll bars, a band for up to two sort
 * cursors, side and level buttons, and two count labels. The inner list keeps the cells and the
 * scroll position; the panels turn bar actions into list scrolling and follow the list when it
 * moves. List events first refresh layout and bars here, then reach the outer control's callbacks.
 * Parts change their hidden flag first, then call for a new layout, which reads those flags. Sort
 * cursors talk to their host interface, which converts band and list abscissas and decides whether
 * a placement announces a sort, a reversal or nothing.
 */
#include "ui/grille/OLSkinListe.h"

#include "platform/CodePage.h"
#include "ui/base/UtilitairesCouleur.h"
#include "ui/controles/OLHint.h"
#include "ui/grille/ChampsSaisie.h"
#include "ui/style/OLStyle.h"
#include "ui/style/OLbsSkinData.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {

// CalculerAgencement also carries this width inside its literals 17 and 18, so a change has to be
// made there too.
constexpr int LargeurPanneau = 17;
constexpr int RayonCoin = 8;

QString VersQt(const std::string& t)
{
    return QString::fromStdString(platform::windows1252ToUtf8(t));
}

// Rounds to the nearest, halves away from zero: 5 * 3 / 2 gives 8. The product is taken in long
// double, so it does not overflow an int; a zero divisor answers -1.
int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    return static_cast<int>(std::llround(static_cast<long double>(a) * b / c));
}

int TraitColonnes(const TRynCustomList& l)
{
    // The lines count as soon as either the fixed or the ordinary cells have them.
    return (l.Options() & (goFixedVertLine | goVertLine)) ? l.ListLineWidth() : 0;
}

int TraitLignes(const TRynCustomList& l)
{
    return (l.Options() & (goFixedHorzLine | goHorzLine)) ? l.ListLineWidth() : 0;
}

// A flat picture button of the panels; the picture is drawn in code from
// its name, in the roles of the list's colour-set palette.
class BoutonImage : public QAbstractButton {
public:
    BoutonImage(QWidget* parent, TOLSkinListe* liste, std::string image)
        : QAbstractButton(parent), liste_(liste), image_(std::move(image))
    {
        // A click must not take the focus: an open entry field would end by losing it.
        setFocusPolicy(Qt::NoFocus);
        resize(15, 15);
    }
    const std::string& Image() const { return image_; }
    int Tag = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The palette is read at each paint, so after a change of colour set an update() is
        // enough.
        const QPalette j = PaletteJeuCouleurs(liste_->JeuCouleurs());
        QPainter p(this);
        const QRect r = rect().adjusted(0, 0, -1, -1);
        PeindreFaceEncadree(this, p, j.color(isDown() || isChecked() ? QPalette::Dark : QPalette::Midlight),
                            j.color(RoleTraitImage));
        // The levels from the lightest to the darkest, each in its shade.
        static const char* const niveaux[] = {"CumulLight", "CumulClair", "CumulMoyen", "CumulFonce", "CumulSombre"};
        static constexpr QPalette::ColorRole rolesNiveaux[] = {QPalette::Light, QPalette::Midlight, QPalette::Mid,
                                                               QPalette::Dark, QPalette::Shadow};
        // A name that is in neither this table nor the tests below draws the bare face, as
        // "BtnListeVide" does under its "%" text.
        for (int i = 0; i < 5; ++i)
            if (image_ == niveaux[i])
                p.fillRect(r.adjusted(2, 2, -1, -1), j.color(rolesNiveaux[i]));
        if (image_ == "CumulSans") {
            p.drawLine(r.topLeft() + QPoint(3, 3), r.bottomRight() - QPoint(3, 3));
            p.drawLine(r.topRight() + QPoint(-3, 3), r.bottomLeft() + QPoint(3, -3));
        } else if (image_ == "ClefPourListe") {
            p.drawEllipse(QRect(r.left() + 2, r.top() + 3, 5, 5));
            p.drawLine(r.left() + 7, r.top() + 5, r.right() - 2, r.top() + 5);
            p.drawLine(r.right() - 3, r.top() + 5, r.right() - 3, r.top() + 8);
        } else if (image_ == "DeployerPourListe") {
            p.setBrush(j.color(RoleTraitImage));
            p.drawPolygon(QPolygon({QPoint(3, 5), QPoint(r.right() - 3, 5), QPoint(r.width() / 2, r.bottom() - 4)}));
        }
        if (!text().isEmpty()) {
            p.setPen(Qt::black);
            p.setFont(font());
            p.drawText(rect(), Qt::AlignCenter, text());
        }
    }

private:
    TOLSkinListe* liste_;
    std::string image_;
};

} // namespace

// --- pure layout -------------------------------------------------------------------

TGeometrieSkinListe CalculerAgencement(int W, int H, bool bande, bool v, bool h)
{
    // Example for W = 200, H = 100 with band and both panels: b = 13, vb = 1, p = q = 17. The band
    // is (1, 1, 198, 13), the vertical panel (183, 14, 17, 69), the horizontal one (0, 83, 183,
    // 17) and the list (1, 15, 182, 68), which ends exactly where the panels begin.
    const int b = bande ? 13 : 0, vb = bande ? 1 : 0;
    const int p = v ? LargeurPanneau : 0, q = h ? LargeurPanneau : 0;
    TGeometrieSkinListe g;
    g.Bandeau = QRect(1, 1, W - 2, b);
    g.PanneauV = QRect(W - p, b + vb, p, H - q - vb * (b + 1));
    g.PanneauH = QRect(0, H - q, W - p, q);
    const int haut = b + vb + 1;
    g.Liste = QRect(1, haut, v ? W - 18 : W - 2, h ? H - haut - 17 : H - haut - 1);
    return g;
}

// --- labels --------------------------------------------------------------------------

std::string TInfosLibelle::Caption() const
{
    return platform::utf8ToWindows1252(libelle_->text().toStdString());
}

void TInfosLibelle::FixerTexte(const std::string& texte)
{
    libelle_->setText(VersQt(texte));
    if (autosize_) {
        // The 10 extra pixels are a margin around the text. The panel is then laid out again
        // because the next label and the bar start where this one ends.
        libelle_->resize(libelle_->fontMetrics().horizontalAdvance(libelle_->text()) + 10, libelle_->height());
        liste_->PanneauH()->Disposer();
    }
}

int TInfosLibelle::Width() const
{
    return libelle_->width();
}

void TInfosLibelle::SetWidth(int largeur)
{
    // With autosize the text decides the width, so a width given by hand is ignored.
    if (autosize_)
        return;
    libelle_->resize(largeur, libelle_->height());
    liste_->PanneauH()->Disposer();
}

bool TInfosLibelle::Visible() const
{
    // isHidden tells what was asked for, even while the window itself is not shown yet; the layout
    // code relies on it for the same reason.
    return !libelle_->isHidden();
}

void TInfosLibelle::SetVisible(bool visible)
{
    libelle_->setVisible(visible);
    liste_->PanneauH()->MettreAJourVisibilite();
}

void TInfosLibelle::SetAutosize(bool valeur)
{
    autosize_ = valeur;
    if (valeur) {
        // Fits the text exactly, without the margin FixerTexte adds at the next text.
        libelle_->resize(libelle_->fontMetrics().horizontalAdvance(libelle_->text()), libelle_->height());
        liste_->PanneauH()->Disposer();
    }
}

// --- scroll panels -------------------------------------------------------------------

TOLAscenseurListe::TOLAscenseurListe(TOLSkinListe* liste, bool horizontal)
    : QWidget(liste), liste_(liste), barre_(new QScrollBar(horizontal ? Qt::Horizontal : Qt::Vertical, this)),
      horizontal_(horizontal)
{
    barre_->setFocusPolicy(Qt::NoFocus);
    // Positions count from 1, so an empty range is 1 to 1.
    barre_->setRange(1, 1);
    // SuiviBarre tells who leads. While the thumb is held the bar moves the list; otherwise the
    // list moves the bar, and value changes are ignored by BarreChange.
    connect(barre_, &QScrollBar::sliderPressed, this, [this] { SuiviBarre = true; });
    connect(barre_, &QScrollBar::sliderReleased, this, [this] {
        // Lowered first, since SynchroniserPosition does nothing while it is set. The thumb then
        // snaps to the start of the column or row really shown.
        SuiviBarre = false;
        SynchroniserPosition();
    });
    connect(barre_, &QScrollBar::actionTriggered, this, [this](int action) {
        int code = -1;
        switch (action) {
        case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; break;
        case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; break;
        case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; break;
        case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; break;
        default: return;
        }
        // Qt sends actionTriggered before it applies the new value, so putting the slider position
        // back to the current value cancels Qt's own step and leaves the move to the list.
        SuiviBarre = false;
        // The list moves the bar once it has scrolled.
        barre_->setSliderPosition(barre_->value());
        Defiler(code);
    });
    connect(barre_, &QScrollBar::valueChanged, this, [this] { BarreChange(); });
}

int TOLAscenseurListe::Position() const
{
    return barre_->value();
}

void TOLAscenseurListe::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), VersQColor(CouleurJeu(liste_->JeuCouleurs(), QPalette::Mid)));
}

// Pixels taken by the columns that scroll. The last one has no line after it: widths 50 and 60
// with a line of 1 give 111.
int TOLAscenseurListe::EtendueColonnes(const TRynCustomList& l)
{
    int total = 0;
    for (int c = l.FixedCols(); c < l.ColCount(); ++c)
        total += l.ColWidths(c) + (c + 1 < l.ColCount() ? TraitColonnes(l) : 0);
    return total;
}

int TOLAscenseurListe::EtendueVisibleColonnes(const TRynCustomList& l)
{
    int fixes = 0;
    for (int c = 0; c < l.FixedCols(); ++c)
        fixes += l.ColWidths(c) + TraitColonnes(l);
    // Fixed columns wider than the list would make this negative.
    return std::max(0, l.width() - fixes);
}

int TOLAscenseurListe::EtendueLignes(const TRynCustomList& l)
{
    int total = 0;
    for (int r = l.FixedRows(); r < l.RowCount(); ++r)
        total += l.RowHeights(r) + (r + 1 < l.RowCount() ? TraitLignes(l) : 0);
    return total;
}

int TOLAscenseurListe::EtendueVisibleLignes(const TRynCustomList& l)
{
    int fixes = 0;
    for (int r = 0; r < l.FixedRows(); ++r)
        fixes += l.RowHeights(r) + TraitLignes(l);
    return std::max(0, l.height() - fixes);
}

void TOLAscenseurListe::MettreAJourBarre()
{
    // The list's corner is pulled back first, as it may lie too far after columns or rows went
    // away.
    liste_->LimiterDefilement();
    const TRynCustomList& l = *liste_->Liste;
    const int total = std::max(1, horizontal_ ? EtendueColonnes(l) : EtendueLignes(l));
    // The page stays between 1 and the total, so the range below is never inverted.
    const int page = std::clamp(horizontal_ ? EtendueVisibleColonnes(l) : EtendueVisibleLignes(l), 1, total);
    maximum_ = total;
    page_ = page;
    // setRange may clamp the value and signal it; the bar is only being described here, not moved
    // by the user.
    QSignalBlocker bloque(barre_);
    // With a total of 500 and a page of 200 the range is 1 to 301, the last position showing
    // pixels 301 to 500. The bar is enabled only when the total exceeds the page.
    barre_->setRange(1, std::max(1, total - page + 1));
    barre_->setPageStep(page);
    barre_->setSingleStep(1);
    barre_->setEnabled(total - 1 >= page);
}

void TOLAscenseurListe::SynchroniserPosition()
{
    if (SuiviBarre)
        return;
    const TRynCustomList& l = *liste_->Liste;
    // A single column scrolls by pixels inside itself, so its position comes from
    // NotificationDecalage and not from the first column shown.
    if (horizontal_ && l.ColCount() == 1)
        return;
    // One more than the pixels scrolled away: two columns of 50 and 60 with lines of 1 give 1 + 51
    // + 61 = 113.
    int position = 1;
    if (horizontal_)
        for (int c = l.FixedCols(); c < l.LeftCol(); ++c)
            position += l.ColWidths(c) + TraitColonnes(l);
    else
        for (int r = l.FixedRows(); r < l.TopRow(); ++r)
            position += l.RowHeights(r) + TraitLignes(l);
    barre_->setValue(position);
}

void TOLAscenseurListe::BarreChange()
{
    if (!SuiviBarre)
        return;
    TRynStringList& l = *liste_->Liste;
    const int position = barre_->value();
    if (horizontal_ && l.ColCount() == 1) {
        // The flag is lowered during the call so that NotificationDecalage may write the real
        // offset back to the bar, then raised again because the thumb is still held.
        SuiviBarre = false;
        l.Defiler(SB_HORZ, SB_THUMBPOSITION, position);
        SuiviBarre = true;
        return;
    }
    const int premier = horizontal_ ? l.FixedCols() : l.FixedRows();
    const int nombre = horizontal_ ? l.ColCount() : l.RowCount();
    // Stays past the end if the loop finds nothing; the clamp at the end brings it back.
    int cible = nombre;
    int cumul = 1;
    // Finds the line that contains the position. With one fixed row, rows of 20 and lines of 1,
    // position 30 passes row 1 (sum 22) and stops at row 2 (sum 43). At the last position the next
    // line is taken instead, so that the end can be reached even when the line is only partly
    // scrolled away.
    for (int i = premier; i < nombre; ++i) {
        cumul += horizontal_ ? l.ColWidths(i) + TraitColonnes(l) : l.RowHeights(i) + TraitLignes(l);
        if (cumul >= position) {
            cible = position >= maximum_ - page_ + 1 ? i + 1 : i;
            break;
        }
    }
    // The upper bounds below are raised to the fixed count because std::clamp needs them in order.
    const TListCoord maxi = l.CoinMaximal();
    if (horizontal_)
        l.DeplacerCoin(std::clamp(cible, l.FixedCols(), std::max(maxi.X, l.FixedCols())), l.TopRow());
    else
        l.DeplacerCoin(l.LeftCol(), std::clamp(cible, l.FixedRows(), std::max(maxi.Y, l.FixedRows())));
}

bool TOLAscenseurListe::Defiler(int code)
{
    // Everything fits, so there is nothing to scroll; it also keeps the divisor below above zero.
    if (maximum_ <= page_)
        return false;
    const int position = barre_->value();
    if (code != SB_LINEUP && position + page_ - 1 >= maximum_)
        return false;
    TRynStringList& l = *liste_->Liste;
    // Several columns or rows use a scale of 0 to 32767: position 150 with a total of 500 and a
    // page of 200 gives 150 * 32767 / 300, rounded to 16384. The cap is needed because the last
    // position, 301, would exceed the scale.
    const int valeur = horizontal_ && l.ColCount() == 1 ? position
                                                        : std::min(32767, MulDiv(position, 32767, maximum_ - page_));
    l.Defiler(horizontal_ ? SB_HORZ : SB_VERT, code, valeur);
    return true;
}

TOLAscenseurHListe::TOLAscenseurHListe(TOLSkinListe* liste) : TOLAscenseurListe(liste, true)
{
    LibelleLarge = new QLabel(this);
    LibelleEtroit = new QLabel(this);
    for (QLabel* l : {LibelleLarge, LibelleEtroit}) {
        l->setAlignment(Qt::AlignCenter);
        l->setAutoFillBackground(true);
        l->hide();
    }
    // Starting widths only; TInfosLibelle changes them through its width or autosize.
    LibelleLarge->resize(50, LibelleLarge->height());
    LibelleEtroit->resize(20, LibelleEtroit->height());
}

// Places the shown parts from left to right. With the narrow label at 20 and the wide one at 50,
// they start at 1 and 22, x ends at 73, and the bar takes the rest from 72. A hidden part leaves
// no gap.
void TOLAscenseurHListe::Disposer()
{
    const int W = width(), H = height();
    int x = 1;
    if (!LibelleEtroit->isHidden()) {
        LibelleEtroit->setGeometry(1, 1, LibelleEtroit->width(), H - 2);
        x = LibelleEtroit->width() + 2;
    }
    if (!LibelleLarge->isHidden()) {
        LibelleLarge->setGeometry(x, 1, LibelleLarge->width(), H - 2);
        x += LibelleLarge->width() + 1;
    }
    if (!barre_->isHidden())
        barre_->setGeometry(x - 1, 0, W - x, H - 1);
}

void TOLAscenseurHListe::MettreAJourVisibilite()
{
    // The panel shows as long as one of its parts does. This must be settled before the corners
    // and the layout, which both read whether the panel is hidden.
    setVisible(!barre_->isHidden() || !LibelleLarge->isHidden() || !LibelleEtroit->isHidden());
    Disposer();
    liste_->AjusterCoins();
    liste_->Agencer();
}

TOLAscenseurVListe::TOLAscenseurVListe(TOLSkinListe* liste) : TOLAscenseurListe(liste, false) {}

// Stacks the shown buttons from the top, then gives the bar the rest. In a panel of 17 the buttons
// are 15 square: the key button at 1 puts the next at 20, and each of the following two adds 19.
void TOLAscenseurVListe::Disposer()
{
    const int W = width(), H = height();
    const int a = W - 2;
    int y = 1;
    auto visible = [](QAbstractButton* b) { return b && !b->isHidden(); };
    if (visible(BoutonCle)) {
        BoutonCle->setGeometry(1, 1, a, a);
        y = BoutonCle->height() + 5;
    }
    for (QAbstractButton* b : {BoutonDeploiement, BoutonStat})
        if (visible(b)) {
            b->setGeometry(1, y, a, a);
            y += b->height() + 4;
        }
    bool place = false;
    // Slots run downwards: the button without level (slot 5) comes first, then the highest index,
    // whose text is 1, so the numbers grow from top to bottom. Levels are 1 pixel apart, and 3
    // more separate the last from the bar.
    for (int slot = 5; slot >= 0; --slot)
        if (visible(Niveaux[static_cast<std::size_t>(slot)])) {
            QAbstractButton* b = Niveaux[static_cast<std::size_t>(slot)];
            b->setGeometry(1, y, a, a);
            y += b->height() + 1;
            place = true;
        }
    if (place)
        y += 3;
    if (!barre_->isHidden())
        barre_->setGeometry(0, y - 1, W - 1, H - y);
}

void TOLAscenseurVListe::MettreAJourVisibilite()
{
    auto visible = [](QAbstractButton* b) { return b && !b->isHidden(); };
    setVisible(!barre_->isHidden() || visible(BoutonCle) || visible(BoutonDeploiement) || visible(BoutonStat) ||
               liste_->NombreNiveaux() > 0);
    Disposer();
    liste_->AjusterCoins();
    liste_->Agencer();
}

// --- the skinned list ---------------------------------------------------------------

TOLSkinListe::TOLSkinListe(QWidget* parent) : TOLPanelArrondi(parent), TOLSkinnableControle(this)
{
    jeu_ = JeuCouleursOlive();
    SetParentRayonCourbure(false);
    SetParentCoinsArrondis(false);
    SetRayonCourbure(RayonCoin);
    SetCoinsArrondis(akBasDroit);
    SetSurChangementSkinData([this](TOLbsSkinData* d) { AppliquerSkin(d); });
    OLSkinInformations.SetSuivreJeuCouleurs(true);
    bandeau_ = new QWidget(this);
    bandeau_->setAutoFillBackground(true);
    bandeau_->hide();
    Liste = CreerListe();
    Liste->setParent(this);
    // The list's own scroll bars stay off, the panels standing in for them.
    Liste->SetScrollBars(TScrollStyle::ssNone);
    Liste->SetCouleursSkin(true);
    Liste->SetCreateBitmap(TCreateBitmap::cbNone);
    Liste->SetBorderStyle(TBorderStyle::bsNone);
    Liste->setFocusPolicy(Qt::ClickFocus);
    panneauV_ = new TOLAscenseurVListe(this);
    panneauH_ = new TOLAscenseurHListe(this);
    // Each wrapper works on a label that the horizontal panel has just created, so the panel must
    // exist.
    libelleExtraction_ = new TInfosLibelle(this, panneauH_->LibelleLarge);
    libelleSelection_ = new TInfosLibelle(this, panneauH_->LibelleEtroit);
    // Already runs a full layout, so the band, the list and both panels have to exist by now.
    SetScrollBars(TScrollStyle::ssBoth);
    resize(Liste->ColCount() * Liste->DefaultColWidth(), Liste->RowCount() * Liste->DefaultRowHeight());
    LierEvenements();
    AppliquerCouleurs(jeu_);
    Liste->SetCreateColor(0x00FFFFFF);
    Liste->viewport()->installEventFilter(this);
    bandeau_->installEventFilter(this);
    // Takes the child widgets present at this point, which is why it comes after all the parts are
    // made.
    RedirigerGlisser();
    Agencer();
}

TOLSkinListe::~TOLSkinListe()
{
    // The children are destroyed after this destructor has run; without the filters their last
    // events cannot reach an object already half gone.
    Liste->viewport()->removeEventFilter(this);
    bandeau_->removeEventFilter(this);
    // The guarded pointers are null for parts deleted in the meantime.
    for (const QPointer<QWidget>& partie : partiesGlisser_)
        if (partie)
            partie->removeEventFilter(this);
    // The wrappers are deleted by hand; the labels they point to belong to the panel, their Qt
    // parent.
    delete libelleExtraction_;
    delete libelleSelection_;
}

TRynStringList* TOLSkinListe::CreerListe()
{
    return new TRynStringList(this);
}

const TJeuxCouleurs& TOLSkinListe::JeuCouleurs() const
{
    return jeu_;
}

void TOLSkinListe::AppliquerCouleurs(const TJeuxCouleurs& jeu)
{
    // Stored before the repaints, since buttons and panels read the colours back through
    // JeuCouleurs.
    jeu_ = jeu;
    const TColor fondJeu = CouleurJeu(jeu, QPalette::Window);
    const TColor lignes = CouleurJeu(jeu, QPalette::Mid);
    const TColor fonce = CouleurJeu(jeu, QPalette::Shadow);
    Liste->SetFixedColor(fondJeu);
    Liste->SetColor(0x00FFFFFF);
    Liste->FixerCouleurSelection(DepuisQColor(Liste->palette().color(QPalette::Highlight)));
    Liste->FixerCouleurFond(fondJeu);
    Liste->FixerCouleurLignes(lignes);
    Liste->FixerCouleurLignesFixes(lignes);
    Liste->FixerCouleurTexteFixe(fonce);
    auto colorer = [](QWidget* w, TColor fond, TColor texte) {
        QPalette p = w->palette();
        p.setColor(QPalette::Window, VersQColor(fond));
        p.setColor(QPalette::WindowText, VersQColor(texte));
        w->setPalette(p);
    };
    colorer(panneauH_->LibelleLarge, fonce, 0x00FFFFFF);
    colorer(panneauH_->LibelleEtroit, 0x00808080, 0x00FFFFFF);
    colorer(bandeau_, fondJeu, fonce);
    SetCouleur(lignes);
    update();
    panneauV_->update();
    panneauH_->update();
    // The buttons are separate widgets and draw their own picture in these colours, so each direct
    // child is asked to repaint.
    for (QObject* o : panneauV_->children())
        if (auto* w = qobject_cast<QWidget*>(o))
            w->update();
    Liste->InvaliderGrille();
}

void TOLSkinListe::AppliquerSkin(TOLbsSkinData* donnees)
{
    // Without skin data the olive set is used, as at construction.
    AppliquerCouleurs(donnees ? donnees->SkinJeuxCouleurs() : JeuCouleursOlive());
    Liste->SetCreateColor(CouleurLigneCreation());
    Liste->FixerCouleurTexteCreation(CouleurTexteLigneCreation());
}

TScrollStyle TOLSkinListe::ScrollBars() const
{
    // Read from the bars themselves, with no field of its own to keep in step.
    const bool h = !panneauH_->Barre()->isHidden(), v = !panneauV_->Barre()->isHidden();
    if (h && v)
        return TScrollStyle::ssBoth;
    if (h)
        return TScrollStyle::ssHorizontal;
    return v ? TScrollStyle::ssVertical : TScrollStyle::ssNone;
}

void TOLSkinListe::SetScrollBars(TScrollStyle valeur)
{
    // The bars change before either panel is updated, because a panel decides from its bar whether
    // it shows.
    panneauV_->Barre()->setVisible(valeur == TScrollStyle::ssVertical || valeur == TScrollStyle::ssBoth);
    panneauH_->Barre()->setVisible(valeur == TScrollStyle::ssHorizontal || valeur == TScrollStyle::ssBoth);
    panneauV_->MettreAJourVisibilite();
    panneauH_->MettreAJourVisibilite();
}

void TOLSkinListe::Agencer()
{
    // Moving the parts can make the list send events whose handlers call Agencer again; the inner
    // call returns at once.
    if (agencement_)
        return;
    agencement_ = true;
    const TGeometrieSkinListe g =
        CalculerAgencement(width(), height(), !bandeau_->isHidden(), !panneauV_->isHidden(), !panneauH_->isHidden());
    bandeau_->setGeometry(g.Bandeau);
    panneauV_->setGeometry(g.PanneauV);
    panneauH_->setGeometry(g.PanneauH);
    Liste->setGeometry(g.Liste);
    // Cursors follow the height of the band, 11 for a band of 13, but are not made smaller than
    // their picture.
    for (TCurseurTri* c : curseurs_)
        if (c)
            c->resize(c->width(), std::max(bandeau_->height() - 2, c->HauteurImage()));
    agencement_ = false;
    // The cursors come last: their place depends on the list's columns and scrolling.
    ActualiserCurseursTri();
}

void TOLSkinListe::AjusterCoins()
{
    // The lower right corner is rounded only when both panels meet there.
    SetCoinsArrondis(!panneauV_->isHidden() && !panneauH_->isHidden() ? akBasDroit : 0);
}

void TOLSkinListe::resizeEvent(QResizeEvent* e)
{
    TOLPanelArrondi::resizeEvent(e);
    // The layout must come first, as the bars take their page from the new size of the list.
    Agencer();
    panneauH_->MettreAJourBarre();
    panneauV_->MettreAJourBarre();
    AjusterCoins();
}

void TOLSkinListe::LimiterDefilement()
{
    // Only pulls the corner back, for example from row 40 to row 25 once rows are gone and 25 is
    // the furthest start. A limit that lies within the fixed part is not followed.
    const TListCoord maxi = Liste->CoinMaximal();
    TListCoord coin{Liste->LeftCol(), Liste->TopRow()};
    if (maxi.X < coin.X && maxi.X >= Liste->FixedCols())
        coin.X = maxi.X;
    if (maxi.Y < coin.Y && maxi.Y >= Liste->FixedRows())
        coin.Y = maxi.Y;
    // Moves only on a real change: the move raises OnTopLeftChanged, which lays everything out
    // again.
    if (coin.X != Liste->LeftCol() || coin.Y != Liste->TopRow())
        Liste->DeplacerCoin(coin.X, coin.Y);
}

int TOLSkinListe::AjouterColonne(const std::string& nom, int largeur, TProcDessinColonne entete,
                                 TProcDessinColonne creation, TProcDessinColonne cellule, TProcEditionColonne edition,
                                 const std::string& bulle)
{
    const int n = Liste->AjouterColonne(nom, largeur, std::move(entete), std::move(creation), std::move(cellule),
                                        std::move(edition), bulle);
    panneauH_->MettreAJourBarre();
    return n;
}

void TOLSkinListe::SetColCount(int valeur)
{
    Liste->SetColCount(valeur);
    panneauH_->MettreAJourBarre();
}

void TOLSkinListe::RedessinerLigne(int ligne)
{
    Liste->InvaliderLigne(ligne);
}

void TOLSkinListe::FixerLargeurColonneGrille(int colonne, int largeur)
{
    Liste->SetColWidths(colonne, std::max(largeur, Liste->DefaultMinColWidth()));
}

int TOLSkinListe::LargeurHorsColonnes() const
{
    // What the columns do not use: 4 columns with lines of 1 and a vertical panel of 17 give 1 + 3
    // + 17 = 21, or 5 when the panel is hidden. A single border adds 4.
    return 1 + (Liste->ColCount() - 1) * TraitColonnes(*Liste) + (panneauV_->isHidden() ? 1 : panneauV_->width()) +
           (Liste->BorderStyle() == TBorderStyle::bsSingle ? 4 : 0);
}

int TOLSkinListe::LargeurTotaleColonnes() const
{
    int total = LargeurHorsColonnes();
    for (int c = 0; c < Liste->ColCount(); ++c)
        total += Liste->ColWidths(c);
    return total;
}

int TOLSkinListe::LargeurColonneAjustee(int numero) const
{
    // The width that makes the columns fill the control exactly: at a width of 400 with a total of
    // 371, a column of 100 becomes 129.
    return width() + Liste->LargeurColonne(numero) - LargeurTotaleColonnes();
}

int TOLSkinListe::LargeurColonneAjusteeParNom(const std::string& nom) const
{
    const int n = Liste->NumeroColonne(nom);
    return n > 0 ? LargeurColonneAjustee(n) : 0;
}

TColor TOLSkinListe::CouleurSecondaire(TRynCustomList* liste)
{
    auto* chaines = dynamic_cast<TRynStringList*>(liste);
    // The list has to be a string list; any other kind, or null, throws.
    if (!chaines)
        throw std::bad_cast();
    auto* skin = dynamic_cast<TOLSkinListe*>(liste->parentWidget());
    // Three answers: the light colour of the skin, grey when skin colours are asked for without
    // skin data, and white when the list does not use them or has no skinned parent.
    if (skin && liste->CouleursSkin()) {
        if (TOLbsSkinData* d = skin->OLSkinData())
            return CouleurJeu(d->SkinJeuxCouleurs(), QPalette::Light);
        return 0x00808080;
    }
    return 0x00FFFFFF;
}

void TOLSkinListe::CouleursFantomeParDefaut(TColor& fond, TColor& texte) const
{
    texte = 0x00FFFFFF;
    // Inside the list the ghost takes the selection colour. Outside it is red when dropping would
    // delete and green otherwise, TColor keeping red in the low byte.
    const QPoint local = Liste->mapFromGlobal(Liste->DernierPointEcran());
    if (Liste->rect().contains(local))
        fond = Liste->CouleurSelection();
    else
        fond = Liste->OperationEnCours() == AvecSuppression ? 0x000000FF : 0x00008000;
}

void TOLSkinListe::AfficherInfos()
{
    // The count leaves out the fixed rows. A label is filled only while it shows and is automatic,
    // and the callback comes last so that it can replace the texts.
    if (libelleExtraction_->Visible() && libelleExtraction_->Automatique)
        libelleExtraction_->FixerTexte(std::to_string(Liste->RowCount() - Liste->FixedRows()));
    if (libelleSelection_->Visible() && libelleSelection_->Automatique)
        libelleSelection_->FixerTexte(std::to_string(Liste->NombreLignesSelectionnees()));
    if (SurAfficherInfos)
        SurAfficherInfos(this);
}

void TOLSkinListe::AnnulerBulle()
{
    Liste->setToolTip(QString());
    QToolTip::hideText();
    // Cells are counted from 1 here, so this pair matches none and the next move is examined
    // afresh.
    derniereBulle_ = {0, 0};
}

void TOLSkinListe::GererBulle(const QPoint& point)
{
    TListCoord cellule;
    Liste->CelluleAuPoint(point.x(), point.y(), cellule);
    const int colonne = cellule.X + 1;
    const int ligne = cellule.X < 0 ? 0 : cellule.Y - Liste->FixedRows() + 1;
    if (!ShowHint || colonne <= 0 || ligne <= 0) {
        AnnulerBulle();
        return;
    }
    // While the mouse stays in the cell whose hint is shown, the text is not asked for again.
    if (derniereBulle_ == TListCoord{colonne, ligne})
        return;
    // Without texts of its own the list leaves the cell's hint to its
    // screen's mouse-move handler, which runs next and may show one.
    if (!SurAccederHint)
        return;
    std::string texte, nomColonne;
    int largeurSup = 0;
    texte = SurAccederHint(this, static_cast<unsigned>(colonne), static_cast<unsigned>(ligne), nomColonne,
                           largeurSup);
    const QString q = VersQt(texte);
    Liste->setToolTip(q);
    // Unless the callback allows the hint outright, it shows only when the text does not fit. In a
    // column of 100, a text of 90 with 6 extra makes 96 and is dropped; 97 is shown.
    if (!(SurAutoriserHint && SurAutoriserHint(this, static_cast<unsigned>(ligne), nomColonne))) {
        if (Liste->fontMetrics().horizontalAdvance(q) + largeurSup <= Liste->LargeurColonneParNom(nomColonne) - 4) {
            AnnulerBulle();
            return;
        }
    }
    MontrerBulleCellule(Liste->viewport()->mapToGlobal(point), q, Liste);
    derniereBulle_ = {colonne, ligne};
}

// --- drag and drop as one control ------------------------------------------------------

QEvent::Type TEvenementFinGlisser::Type()
{
    // Registered once, at the first call, then the same number for every list.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void TOLSkinListe::RedirigerGlisser()
{
    setAcceptDrops(true);
    for (QWidget* partie : findChildren<QWidget*>()) {
        partie->setAcceptDrops(true);
        partie->installEventFilter(this);
        partiesGlisser_.emplace_back(partie);
    }
}

bool TOLSkinListe::EstInterne(const QObject* objet) const
{
    for (const QObject* o = objet; o; o = o->parent())
        if (o == this)
            return true;
    return false;
}

void TOLSkinListe::DragOver(QObject* source, int x, int y, TDragState etat, bool& accepte)
{
    // A handler that leaves the answer alone accepts; without a handler the drag is refused.
    accepte = static_cast<bool>(OnDragOver);
    if (OnDragOver)
        OnDragOver(this, source, x, y, etat, accepte);
}

void TOLSkinListe::DragDrop(QObject* source, int x, int y)
{
    if (OnDragDrop)
        OnDragDrop(this, source, x, y);
}

void TOLSkinListe::EndDrag(QObject* cible, int x, int y)
{
    if (OnEndDrag)
        OnEndDrag(this, cible, x, y);
}

bool TOLSkinListe::TraiterGlisser(QWidget* partie, QEvent* e)
{
    switch (e->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* d = static_cast<QDragMoveEvent*>(e);
        // Source and point are kept because the leave event carries neither. The point is turned
        // into this control's coordinates, so the handler cannot tell which part the mouse is
        // over.
        sourceGlisser_ = SourceGlisser(d->source());
        pointGlisser_ = partie->mapTo(this, d->position().toPoint());
        accepteGlisser_ = false;
        DragOver(sourceGlisser_, pointGlisser_.x(), pointGlisser_.y(),
                 e->type() == QEvent::DragEnter ? TDragState::dsDragEnter : TDragState::dsDragMove, accepteGlisser_);
        // The part keeps the drag even when the list refuses it for now, so
        // that the list is asked again at each move (the platform only
        // sends the moves to the widget that took the entry); a refusal is
        // given as the action.
        d->setDropAction(accepteGlisser_ ? d->proposedAction() : Qt::IgnoreAction);
        d->setAccepted(accepteGlisser_ || e->type() == QEvent::DragEnter);
        return true;
    }
    case QEvent::DragLeave: {
        // The answer to a leave is asked for by the signature but not used.
        bool accepte = false;
        DragOver(sourceGlisser_, pointGlisser_.x(), pointGlisser_.y(), TDragState::dsDragLeave, accepte);
        accepteGlisser_ = false;
        return true;
    }
    case QEvent::Drop: {
        // Only a drop the list accepted at the last move is a drop.
        auto* d = static_cast<QDropEvent*>(e);
        d->setAccepted(accepteGlisser_);
        if (accepteGlisser_) {
            const QPoint p = d->position().toPoint();
            DragDrop(SourceGlisser(d->source()), p.x(), p.y());
        }
        accepteGlisser_ = false;
        return true;
    }
    default:
        // This type is registered at run time, so it cannot be a case label.
        if (e->type() != TEvenementFinGlisser::Type())
            return false;
        auto* f = static_cast<TEvenementFinGlisser*>(e);
        EndDrag(SourceGlisser(f->Cible), f->Point.x(), f->Point.y());
        return true;
    }
}

bool TOLSkinListe::event(QEvent* e)
{
    // Drags over the frame itself arrive here; those over its parts come through eventFilter to
    // the same handling.
    if (TraiterGlisser(this, e))
        return true;
    return TOLPanelArrondi::event(e);
}

bool TOLSkinListe::eventFilter(QObject* objet, QEvent* e)
{
    if (objet->isWidgetType() && TraiterGlisser(static_cast<QWidget*>(objet), e))
        return true;
    // Nothing is returned here, so the list still receives the move for its own work.
    if (objet == Liste->viewport() && e->type() == QEvent::MouseMove) {
        const QPoint p = static_cast<QMouseEvent*>(e)->position().toPoint();
        GererBulle(p);
        if (OnMouseMove)
            OnMouseMove(this, p.x(), p.y());
    }
    if (objet == bandeau_ && e->type() == QEvent::MouseButtonRelease) {
        auto* souris = static_cast<QMouseEvent*>(e);
        if (souris->button() == Qt::LeftButton) {
            const QPoint p = souris->position().toPoint();
            // The band does not scroll with the list, so the point is converted before the column
            // is looked up. The name is kept for the menu, whose choice comes later.
            NomColonneCliquee = Liste->NomColonneEnX(AbscisseListe(p.x()));
            // One sort is applied at once; with two, the menu asks which of them the column is
            // for.
            if (nombreTris_ == 1)
                MenuTriClick(0);
            else if (nombreTris_ == 2 && menuTri_)
                menuTri_->popup(bandeau_->mapToGlobal(p + QPoint(1, 1)));
        }
    }
    return TOLPanelArrondi::eventFilter(objet, e);
}

void TOLSkinListe::SetPopupMenu(QMenu* menu)
{
    popupMenu_ = menu;
    Liste->PopupMenu = menu;
}

void TOLSkinListe::contextMenuEvent(QContextMenuEvent* e)
{
    if (!popupMenu_) {
        e->ignore();
        return;
    }
    // Requests of the mouse over the lines are the inner list's; here only
    // the keyboard opens the menu, at the list's client origin.
    if (e->reason() == QContextMenuEvent::Keyboard)
        popupMenu_->popup(Liste->mapToGlobal(QPoint(0, 0)));
    e->accept();
}

// Each callback is tested when the event happens, so it may be assigned or removed after
// construction. The handlers refresh the panels before they call it, so it finds the new layout.
void TOLSkinListe::LierEvenements()
{
    TRynStringList* l = Liste;
    RelayerEvenementsListe(*l, *this,
                           [this](TRynCustomList&, TColor& fond, TColor& forme) { CouleursFantomeParDefaut(fond, forme); });
    l->OnMouseEnter = [this](TRynCustomList*) {
        if (OnMouseEnter)
            OnMouseEnter(this);
        AnnulerBulle();
    };
    l->OnDrawCell = [this](TRynDrawList*, int c, int r, QRect& rect, TListRynDrawState e) {
        if (OnDrawCell)
            OnDrawCell(this, c, r, rect, e);
    };
    l->OnPreTopLeftChanged = [this](TRynDrawList*, TListCoord a, TListCoord n) {
        if (OnPreTopLeftChanged)
            OnPreTopLeftChanged(this, a, n);
    };
    l->OnRowMoved = [this](TRynDrawList*, int de, int vers) {
        if (OnRowMoved)
            OnRowMoved(this, de, vers);
    };
    l->OnColumnMoved = [this](TRynDrawList*, int de, int vers) {
        // A moved column shifts the sort cursors, which Agencer places again.
        Agencer();
        if (OnColumnMoved)
            OnColumnMoved(this, de, vers);
    };
    l->OnSelectCell = [this](TRynDrawList*, int c, int r, bool& peut) {
        if (OnSelectCell)
            OnSelectCell(this, c, r, peut);
    };
    l->OnColWidthsChanged = [this](TRynCustomList*) {
        Agencer();
        panneauH_->MettreAJourBarre();
        if (OnColWidthsChanged)
            OnColWidthsChanged(this);
    };
    l->SurTailleColonneChangee = [this](TRynCustomList*, int n) {
        Agencer();
        panneauH_->MettreAJourBarre();
        if (SurTailleColonneChangee)
            SurTailleColonneChangee(this, n);
    };
    l->OnRowCountChanged = [this](TRynDrawList*) {
        panneauV_->MettreAJourBarre();
        if (OnRowCountChanged)
            OnRowCountChanged(this);
    };
    l->OnRowHeightsChanged = [this](TRynCustomList*) {
        Agencer();
        panneauV_->MettreAJourBarre();
        if (OnRowHeightsChanged)
            OnRowHeightsChanged(this);
    };
    l->OnTopLeftChanged = [this](TRynCustomList*) {
        Liste->viewport()->update();
        // Needed on a mere scroll as well: the cursors stay above their columns only if they are
        // placed again.
        Agencer();
        panneauH_->SynchroniserPosition();
        panneauV_->SynchroniserPosition();
        if (OnTopLeftChanged)
            OnTopLeftChanged(this);
    };
    l->SurAfficherInfos = [this](TRynCustomList*) { AfficherInfos(); };
    l->NotificationDecalage = [this](TRynCustomList*, int decalage) {
        // While the user holds the thumb the bar leads, and writing to it would pull it away from
        // the mouse.
        if (!panneauH_->SuiviBarre)
            panneauH_->Barre()->setValue(decalage);
    };
}

// --- side and level buttons -----------------------------------------------------------

QAbstractButton* TOLSkinListe::CreerBouton(QWidget* parent, const char* image)
{
    auto* b = new BoutonImage(parent, this, image);
    return b;
}

bool TOLSkinListe::AvecBoutonCle() const
{
    return panneauV_->BoutonCle && !panneauV_->BoutonCle->isHidden();
}

void TOLSkinListe::SetAvecBoutonCle(bool valeur)
{
    // A reference to the panel's own pointer: creating and deleting through it is seen at once by
    // the panel's layout.
    QAbstractButton*& b = panneauV_->BoutonCle;
    if (valeur) {
        if (!b) {
            b = CreerBouton(panneauV_, "ClefPourListe");
            connect(b, &QAbstractButton::clicked, this, [this] {
                if (OnBoutonCleClick)
                    OnBoutonCleClick(this);
            });
        }
        b->show();
    } else {
        delete b;
        // Cleared at once, since the layout below tests this pointer.
        b = nullptr;
    }
    panneauV_->MettreAJourVisibilite();
}

bool TOLSkinListe::AvecBoutonDeploiement() const
{
    return panneauV_->BoutonDeploiement && !panneauV_->BoutonDeploiement->isHidden();
}

void TOLSkinListe::SetAvecBoutonDeploiement(bool valeur)
{
    QAbstractButton*& b = panneauV_->BoutonDeploiement;
    if (valeur) {
        if (!b) {
            b = CreerBouton(panneauV_, "DeployerPourListe");
            // The checked state lives in the button alone, so removing the button also forgets it
            // and EstDeployee answers false.
            b->setCheckable(true);
            connect(b, &QAbstractButton::clicked, this, [this] {
                if (OnBoutonDeploiementClick)
                    OnBoutonDeploiementClick(this);
            });
        }
        b->show();
    } else {
        delete b;
        b = nullptr;
    }
    panneauV_->MettreAJourVisibilite();
}

bool TOLSkinListe::AvecBoutonStat() const
{
    return panneauV_->BoutonStat && !panneauV_->BoutonStat->isHidden();
}

void TOLSkinListe::SetAvecBoutonStat(bool valeur)
{
    QAbstractButton*& b = panneauV_->BoutonStat;
    if (valeur) {
        if (!b) {
            b = CreerBouton(panneauV_, "BtnListeVide");
            b->setCheckable(true);
            b->setText(QStringLiteral("%"));
            QFont f(QStringLiteral("Arial"));
            f.setPointSize(9);
            f.setBold(true);
            b->setFont(f);
            connect(b, &QAbstractButton::clicked, this, [this] {
                if (OnBoutonStatClick)
                    OnBoutonStatClick(this);
            });
        }
        b->show();
    } else {
        delete b;
        b = nullptr;
    }
    panneauV_->MettreAJourVisibilite();
}

bool TOLSkinListe::EstDeployee() const
{
    return panneauV_->BoutonDeploiement && panneauV_->BoutonDeploiement->isChecked();
}

void TOLSkinListe::SetEstDeployee(bool valeur)
{
    // Ignored without the button. setChecked does not emit clicked, so the callback does not run
    // for a change made in code.
    if (panneauV_->BoutonDeploiement)
        panneauV_->BoutonDeploiement->setChecked(valeur);
}

bool TOLSkinListe::EstStatistique() const
{
    return panneauV_->BoutonStat && panneauV_->BoutonStat->isChecked();
}

void TOLSkinListe::SetEstStatistique(bool valeur)
{
    if (panneauV_->BoutonStat)
        panneauV_->BoutonStat->setChecked(valeur);
}

void TOLSkinListe::BoutonNiveauClick(int tag)
{
    // The button without level gives 0. With 3 levels the tags 0, 1 and 2 give 3, 2 and 1, the
    // numbers written on the buttons. The callback runs even when the level was already current.
    SetNiveauCourant(tag == 5 ? 0 : nombreNiveaux_ - tag);
    if (OnBoutonNiveauClick)
        OnBoutonNiveauClick(this);
}

void TOLSkinListe::SetNombreNiveaux(int valeur)
{
    if (valeur < 0 || valeur > 5 || valeur == nombreNiveaux_)
        return;
    // Only the numbered buttons are rebuilt; the one in slot 5 survives as long as some levels
    // remain.
    for (int i = 0; i < 5; ++i) {
        delete panneauV_->Niveaux[static_cast<std::size_t>(i)];
        panneauV_->Niveaux[static_cast<std::size_t>(i)] = nullptr;
    }
    // Set before the panel is updated, since the panel asks for this number to know whether it
    // shows.
    nombreNiveaux_ = valeur;
    if (valeur == 0) {
        delete panneauV_->Niveaux[5];
        panneauV_->Niveaux[5] = nullptr;
        panneauV_->MettreAJourVisibilite();
    } else {
        static const char* const images[] = {"CumulLight", "CumulClair", "CumulMoyen", "CumulFonce", "CumulSombre"};
        for (int i = 0; i < valeur; ++i) {
            auto* b = new BoutonImage(panneauV_, this, images[i]);
            b->Tag = i;
            connect(b, &QAbstractButton::clicked, this, [this, i] { BoutonNiveauClick(i); });
            b->show();
            panneauV_->Niveaux[static_cast<std::size_t>(i)] = b;
        }
        // The buttons read, from top to bottom, 1 to the number of levels.
        QFont f(QStringLiteral("Arial"));
        f.setPointSize(8);
        f.setBold(true);
        for (int i = 0; i < valeur; ++i) {
            QAbstractButton* b = panneauV_->Niveaux[static_cast<std::size_t>(i)];
            b->setFont(f);
            b->setText(QString::number(valeur - i));
            b->update();
        }
        panneauV_->MettreAJourVisibilite();
    }
    // Starts at level 1, or 0 without levels. Written directly because SetNiveauCourant refuses 0
    // when the button without level is not shown.
    niveauCourant_ = valeur <= 1 ? valeur : 1;
}

void TOLSkinListe::SetNiveauCourant(int valeur)
{
    if (valeur < 0 || valeur > nombreNiveaux_ || valeur == niveauCourant_)
        return;
    // Level 0 exists only through its button.
    if (valeur == 0 && !AvecBoutonSansCumul())
        return;
    niveauCourant_ = valeur;
}

bool TOLSkinListe::AvecBoutonSansCumul() const
{
    return panneauV_->Niveaux[5] && !panneauV_->Niveaux[5]->isHidden();
}

void TOLSkinListe::SetAvecBoutonSansCumul(bool valeur)
{
    // The button makes no sense without levels, so asking for it is ignored then; hiding it is
    // accepted.
    if (nombreNiveaux_ <= 0 && valeur)
        return;
    QAbstractButton*& b = panneauV_->Niveaux[5];
    if (b) {
        // Unlike the side buttons, an existing one is only hidden and can be shown again.
        b->setVisible(valeur);
    } else if (valeur) {
        auto* bouton = new BoutonImage(panneauV_, this, "CumulSans");
        bouton->Tag = 5;
        connect(bouton, &QAbstractButton::clicked, this, [this] { BoutonNiveauClick(5); });
        bouton->show();
        b = bouton;
    }
    panneauV_->MettreAJourVisibilite();
}

// --- sort band and cursors ------------------------------------------------------------

int IHoteTri::LargeurFixesTri() const
{
    const TRynStringList& l = *ListeTri();
    int f = 0;
    for (int c = 0; c < l.FixedCols(); ++c)
        f += l.ColWidths(c) + TraitColonnes(l);
    return f;
}

int IHoteTri::DecalageTri() const
{
    const TRynStringList& l = *ListeTri();
    // Distance the columns have scrolled: from the first scrolling column to the first one shown,
    // 0 at the start. The + 1 turns grid indexes from 0 into display positions from 1.
    return l.AbscisseColonne(l.NomColonneAffichee(l.LeftCol() + 1)) -
           l.AbscisseColonne(l.NomColonneAffichee(l.FixedCols() + 1));
}

int IHoteTri::AbscisseListe(int x) const
{
    // Fixed columns do not scroll. With 20 pixels of them and a shift of 112, band abscissa 10
    // stays 10 and 50 becomes 162; AbscisseBandeau does the reverse.
    return x < LargeurFixesTri() ? x : x + DecalageTri();
}

int IHoteTri::AbscisseBandeau(int x) const
{
    return x < LargeurFixesTri() ? x : x - DecalageTri();
}

void IHoteTri::SignalerChangementTri(TCurseurTri* curseur, bool doubleClic, int nouvelle, int ancienne)
{
    const int n = NombreTris();
    // No sort is announced without active sorts, nor for the second cursor while only one is in
    // use.
    if (n == 0 || (curseur->Numero() == 2 && n == 1))
        return;
    // Dropping a cursor back on its own column asks for a reversal; a double click does not count
    // as that.
    const bool meme = !doubleClic && nouvelle == ancienne;
    TCurseurTri* un = CurseurExistant(1);
    TCurseurTri* deux = CurseurExistant(2);
    // Nothing is announced until each active cursor has a column, so the first placements stay
    // silent until the last one.
    bool signaler = un && un->Colonne > 0;
    if (n == 2) {
        signaler = un && deux && un->Colonne > 0 && deux->Colonne > 0;
        TCurseurTri* autre = curseur == un ? deux : un;
        if (autre && nouvelle == autre->Colonne && signaler) {
            // The cursor took the other's column: the other takes its old one
            // and that placement reports the exchange.
            autre->ColonneExclue = nouvelle;
            // Cursor 1 going from column 2 to column 5, where cursor 2 stood, sends cursor 2 to
            // column 2. That inner placement meets no conflict, announces the sort with both bits
            // set, and leaves this call silent.
            autre->FixerColonne(ancienne);
            autre->ColonneExclue = 0;
            signaler = false;
        }
    }
    if (!signaler && !meme)
        return;
    // It is a reversal only when the user is acting, which TriEnCours tells; otherwise it is a
    // sort.
    AnnoncerTri(meme && TriEnCours(), TrisChanges());
    // Lowered before the repaint, so that a placement caused by a new layout is not taken for
    // another user action.
    TriEnCours() = false;
    RepeindreApresTri();
    ListeTri()->MontrerSelection();
}

void IHoteTri::ActualiserCurseursTri()
{
    TCurseurTri* un = CurseurExistant(1);
    TCurseurTri* deux = CurseurExistant(2);
    // A cursor whose column was hidden looks for a neighbour; barring the other's column keeps the
    // two from landing on the same one.
    if (NombreTris() == 2 && un && deux) {
        un->ColonneExclue = deux->Colonne;
        deux->ColonneExclue = un->Colonne;
    }
    for (TCurseurTri* c : {un, deux})
        if (c)
            c->FixerColonne(c->Colonne);
    // The bars are lifted afterwards: a user's drop on the other cursor's column must stay
    // possible, as it means an exchange.
    for (TCurseurTri* c : {un, deux})
        if (c)
            c->ColonneExclue = 0;
}

TCurseurTri::TCurseurTri(QWidget* bandeau, IHoteTri* hote, int numero, std::string image, int ecart,
                         bool libelleVisible)
    : QWidget(bandeau), hote_(hote), numero_(numero), image_(std::move(image)), ecart_(ecart),
      libelle_(new QLabel(this))
{
    libelle_->setVisible(libelleVisible);
    // Clicks on the label go through to the cursor, which decides what can be dragged.
    libelle_->setAttribute(Qt::WA_TransparentForMouseEvents);
    move(0, 1);
    resize(LargeurImage() + ecart_, std::max(bandeau->height() - 2, HauteurImage()));
}

void TCurseurTri::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(palette().color(QPalette::WindowText));
    const int y = (height() - HauteurImage()) / 2;
    // A triangle pointing down at the column; the second cursor is told apart by a small square in
    // it.
    p.drawPolygon(QPolygon({QPoint(0, y), QPoint(LargeurImage() - 1, y), QPoint(LargeurImage() / 2, y + HauteurImage() - 1)}));
    if (numero_ == 2)
        p.fillRect(QRect(LargeurImage() / 2 - 1, y + 1, 2, 2), palette().color(QPalette::Window));
}

void TCurseurTri::Disposer()
{
    libelle_->adjustSize();
    libelle_->move(LargeurImage() + ecart_, (height() - libelle_->height()) / 2);
}

void TCurseurTri::Positionner()
{
    if (Colonne <= 0)
        return;
    const TRynStringList& l = *hote_->ListeTri();
    // Centres the picture over the column: a picture of 9 on a column of 100 starts 45 pixels in.
    const int x = hote_->AbscisseBandeau(l.AbscisseColonne(l.NomColonne(Colonne))) +
                  (l.LargeurColonne(Colonne) - LargeurImage()) / 2;
    const int largeur = LargeurImage() + ecart_ +
                        (libelle_->text().isEmpty() ? 0 : libelle_->fontMetrics().horizontalAdvance(libelle_->text()));
    if (x != this->x() || largeur != width())
        setGeometry(x, y(), largeur, height());
}

void TCurseurTri::FixerColonne(int a)
{
    const TRynStringList& l = *hote_->ListeTri();
    // Also catches the number of a name that is not found, so the cursor stays where it is.
    if (a <= 0 || a > l.NombreColonnes())
        return;
    const int ancienne = Colonne;
    int nouvelle = ancienne;
    if (a != ColonneExclue && l.ColonneAffichee(a)) {
        nouvelle = a;
    } else {
        // The wanted column is hidden or barred, so its neighbours are tried in display order,
        // leftwards first and then rightwards: from position 3 of 5 that is 3, 2, 1, then 4 and 5.
        // If none will do, the old column stays.
        const int p = l.PositionColonne(a);
        bool trouvee = false;
        for (int i = p; i >= 1 && !trouvee; --i) {
            const int c = l.ColonneEnPosition(i);
            if (c != ColonneExclue && l.ColonneAffichee(c)) {
                nouvelle = c;
                trouvee = true;
            }
        }
        for (int i = p; i <= l.ColCount() && !trouvee; ++i) {
            const int c = l.ColonneEnPosition(i);
            if (c != ColonneExclue && l.ColonneAffichee(c)) {
                nouvelle = c;
                trouvee = true;
            }
        }
    }
    Colonne = nouvelle;
    Positionner();
    // An unchanged column is reported only during a user action, where it means a reversal; a mere
    // new layout stays silent.
    if (hote_->TriEnCours() || nouvelle != ancienne) {
        // Bits are added, so an exchange announces both cursors.
        hote_->TrisChanges() |= TriBit(numero_);
        hote_->SignalerChangementTri(this, false, nouvelle, ancienne);
    }
}

void TCurseurTri::PlacerSurColonne(const std::string& nom)
{
    // A cursor without a column yet keeps the bits gathered so far, so placing both for the first
    // time ends in one announcement that names both.
    if (Colonne > 0)
        hote_->TrisChanges() = 0;
    FixerColonne(hote_->ListeTri()->NumeroColonne(nom));
}

int TCurseurTri::CentreSurBandeau(int xLocal) const
{
    return x() + xLocal + decalage_;
}

void TCurseurTri::mousePressEvent(QMouseEvent* e)
{
    // Only the picture is dragged, not the label after it.
    if (e->button() != Qt::LeftButton || e->position().x() >= LargeurImage())
        return;
    // With an entry open, the click only ends that entry and starts no drag.
    if (TerminerSaisieChamps(false))
        return;
    // Distance from the grabbed point to the middle of the picture, so the cursor does not jump:
    // for a picture of 9 grabbed at 1, it is 4 - 1 = 3.
    decalage_ = LargeurImage() / 2 - e->position().toPoint().x();
    raise();
    setCursor(Qt::BlankCursor);
    EnDeplacement = true;
}

void TCurseurTri::mouseMoveEvent(QMouseEvent* e)
{
    if (!EnDeplacement)
        return;
    const int h = LargeurImage() / 2;
    const int largeurBandeau = parentWidget()->width();
    int x = CentreSurBandeau(e->position().toPoint().x());
    // At either edge the cursor is held just inside the band and the list scrolls one step for
    // each mouse move.
    if (x <= h) {
        x = h + 1;
        hote_->DefilerTri(SB_LINEUP);
    } else if (x - h > largeurBandeau - width()) {
        x = largeurBandeau - width() + h - 1;
        hote_->DefilerTri(SB_LINEDOWN);
    }
    if (x - h != this->x())
        move(x - h, y());
}

void TCurseurTri::mouseReleaseEvent(QMouseEvent* e)
{
    if (!EnDeplacement)
        return;
    unsetCursor();
    EnDeplacement = false;
    const int h = LargeurImage() / 2;
    const int largeurBandeau = parentWidget()->width();
    // The upper bound is at least the lower one, even when the band is narrower than the cursor.
    const int x = std::clamp(CentreSurBandeau(e->position().toPoint().x()), h + 1,
                             std::max(h + 1, largeurBandeau - width() + h));
    const std::string nom = hote_->ListeTri()->NomColonneEnX(hote_->AbscisseListe(x));
    // Marks the placement as the user's, which lets a drop on the same column count as a reversal.
    // It is lowered again below in case nothing was announced.
    hote_->TriEnCours() = true;
    PlacerSurColonne(nom);
    hote_->TriEnCours() = false;
}

void TCurseurTri::mouseDoubleClickEvent(QMouseEvent*)
{
    // Replaces the gathered bits: a double click asks for a new sort on this cursor alone, not a
    // reversal.
    hote_->TrisChanges() = TriBit(numero_);
    hote_->SignalerChangementTri(this, true, Colonne, Colonne);
}

TCurseurTri* TOLSkinListe::CurseurExistant(int numero) const
{
    return numero == 1 || numero == 2 ? curseurs_[numero - 1] : nullptr;
}

// Creates the cursor at its first use, unlike CurseurExistant, which answers null until then.
// Other numbers than 1 and 2 answer null.
TCurseurTri* TOLSkinListe::CurseurTri(int numero)
{
    if (numero != 1 && numero != 2)
        return nullptr;
    TCurseurTri*& c = curseurs_[numero - 1];
    if (!c)
        c = new TCurseurTri(bandeau_, this, numero, "TriCurseur", 3, false);
    return c;
}

std::string TOLSkinListe::LibelleTri(int numero) const
{
    const TCurseurTri* c = CurseurExistant(numero);
    return c ? platform::utf8ToWindows1252(c->Libelle()->text().toStdString()) : std::string();
}

void TOLSkinListe::SetNombreTris(int valeur)
{
    valeur = std::clamp(valeur, 0, 2);
    if (valeur != nombreTris_) {
        nombreTris_ = valeur;
        // Cursors no longer used are hidden, not deleted, and keep their column for when the sort
        // comes back.
        for (int n = 1; n <= 2; ++n) {
            if (n <= valeur)
                CurseurTri(n)->show();
            else if (TCurseurTri* c = CurseurExistant(n))
                c->hide();
        }
        // Must come before Agencer, which gives the band its room only when it is not hidden.
        bandeau_->setVisible(valeur > 0);
        Agencer();
    }
    // Rebuilt even when the number is unchanged, because the entries copy the cursors' labels,
    // which may have changed.
    ConstruireMenuTri();
}

void TOLSkinListe::ConstruireMenuTri()
{
    // The menu is made the first time two sorts are in use and is then only emptied and refilled.
    if (!menuTri_ && nombreTris_ >= 2) {
        menuTri_ = new QMenu(this);
        QPalette p = menuTri_->palette();
        p.setColor(QPalette::Window, VersQColor(CouleurJeu(jeu_, QPalette::Mid)));
        p.setColor(QPalette::Highlight, VersQColor(CouleurJeu(jeu_, QPalette::Shadow)));
        menuTri_->setPalette(p);
    }
    if (!menuTri_)
        return;
    menuTri_->clear();
    for (int n = 1; n <= nombreTris_; ++n) {
        const std::string libelle = LibelleTri(n);
        QAction* a = menuTri_->addAction(libelle.empty() ? QStringLiteral("Trier") : VersQt(libelle));
        a->setData(n);
        connect(a, &QAction::triggered, this, [this, n] { MenuTriClick(n); });
    }
}

void TOLSkinListe::MenuTriClick(int numero)
{
    // Choosing the column a cursor already has therefore reverses its sort. Number 0, a direct
    // click on the band, means the first cursor.
    triEnCours_ = true;
    CurseurTri(numero == 0 ? 1 : numero)->PlacerSurColonne(NomColonneCliquee);
    triEnCours_ = false;
}

void TOLSkinListe::DefilerTri(int code)
{
    // Without a horizontal bar, a cursor dragged to the edge does not scroll the list.
    if (ScrollBars() == TScrollStyle::ssHorizontal || ScrollBars() == TScrollStyle::ssBoth)
        panneauH_->Defiler(code);
}

void TOLSkinListe::AnnoncerTri(bool inverser, TypeTrisChanges tris)
{
    // The set passed on tells which cursors changed; without a callback the announcement is
    // dropped.
    const TTrisChangesEvent& e = inverser ? SurInverserTri : SurTrierColonnes;
    if (e)
        e(this, tris);
}
