/*
 * Builds, sizes, paints and runs the borderless dialog. Initialiser creates the band, client panel
 * and buttons row; SetBoutons, SetImage and DefinirContenu then lead to AjusterTaille, which sizes
 * the window from the content and has Disposer place the children. A click reaches SurBouton or
 * SurFermerTitre, which store boutonClique_ and call done, and Afficher turns the stored button
 * into its result. The height sums in hauteurExtra, rectangleContenu and Disposer describe the
 * same stack of rows, so they must change together.
 */
#include "ui/dialogues/OLBoiteDeDialogue.h"

#include "platform/CodePage.h"
#include "platform/MessageLoop.h"
#include "runtime/ChainesRessources.h"
#include "ui/base/UtilitairesCouleur.h"
#include "ui/controles/OLbsSkinCtrls.h"
#include "ui/style/OLStyle.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QWindow>

namespace {

const TChaineRessource RS_Oui{"OLConstDialogue_SYesButton", 64901, "&Oui"};
const TChaineRessource RS_OuiTous{"OLConstDialogue_OLConstDialogueOuiTous", 64902, "Oui pour tous"};
const TChaineRessource RS_Non{"OLConstDialogue_SNoButton", 64903, "&Non"};
const TChaineRessource RS_NonTous{"OLConstDialogue_OLConstDialogueNonTous", 64904, "Non pour tous"};
const TChaineRessource RS_Annuler{"OLConstDialogue_OLConstDialogueAnnuler", 64905, "&Annuler"};
const TChaineRessource RS_Valider{"OLConstDialogue_OLConstDialogueValider", 64906, "&Valider"};
// The literal is split because a hex escape takes in every hex digit after it: unsplit, the "e" of
// "essayer" would join \xE9. RS_Creer is split for the same reason.
const TChaineRessource RS_Reessayer{"OLConstDialogue_OLConstDialogueReessayer", 64907, "&R\xE9" "essayer"};
const TChaineRessource RS_Fermer{"OLConstDialogue_SCloseButton", 64908, "&Fermer"};
const TChaineRessource RS_Creer{"OLConstDialogue_OLConstDialogueCreer", 64909, "&Cr\xE9" "er"};
const TChaineRessource RS_Interrompre{"OLConstDialogue_OLConstDialogueImterrompre", 64910, "&Interrompre"};

constexpr int RayonDialogue = 8;
constexpr int HauteurRangee = 30;
constexpr int HauteurBouton = 25;

// The title band of a dialog: its colour, caption, picture and close cross.
class TBandeauDialogue : public QWidget {
public:
    explicit TBandeauDialogue(QWidget* parent) : QWidget(parent)
    {
        fermer_ = new QToolButton(this);
        fermer_->setObjectName("BoutonFermerTitre");
        fermer_->setAutoRaise(true);
        // The cross takes no keyboard focus, so a click on it or a Tab leaves the focus where it
        // was.
        fermer_->setFocusPolicy(Qt::NoFocus);
        fermer_->setText(QStringLiteral("\u00D7"));
        fermer_->setFixedSize(18, 18);
    }

    // The tallest need wins: 22 pixels at least, the text plus 8, or the picture plus 4. A
    // 14-pixel font gives 22, and adding a 24-pixel picture gives 28. The dialog's height sums
    // call this, so a new font or picture changes the room left for the content.
    int HauteurAuto() const
    {
        const int texte = QFontMetrics(police).height() + 8;
        const int image = image_.isNull() ? 0 : image_.height() + 4;
        return std::max({22, texte, image});
    }

    void SetImage(const QImage& image)
    {
        image_ = image;
        update();
    }
    const QImage& Image() const { return image_; }
    QToolButton* Fermer() const { return fermer_; }

    QString caption;
    QFont police;
    TColor couleurPolice = 0xFFFFFF;
    TColor couleur = 0;

protected:
    // The 18 is the fixed size set in the constructor. In a band of 400 by 22 the cross lands at x
    // 378, y 2.
    void resizeEvent(QResizeEvent*) override { fermer_->move(width() - fermer_->width() - 4, (height() - 18) / 2); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath chemin;
        chemin.addRoundedRect(QRectF(rect()), 4, 4);
        p.fillPath(chemin, VersQColor(couleur));
        int x = 6;
        if (!image_.isNull()) {
            p.drawImage(QPoint(x, (height() - image_.height()) / 2), image_);
            // The caption starts 6 pixels after the picture: with one 16 wide, at 6 + 16 + 6 = 28.
            x += image_.width() + 6;
        }
        p.setFont(police);
        p.setPen(VersQColor(couleurPolice));
        // The caption stops 4 pixels before the cross, or takes its place when the cross is
        // hidden. The width below is held at 0 for a band too narrow for both.
        const int droite = fermer_->isVisible() ? fermer_->x() - 4 : width() - 6;
        p.drawText(QRect(x, 0, std::max(0, droite - x), height()), Qt::AlignVCenter | Qt::AlignLeft, caption);
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        // The frameless window has no system title bar to drag, so the band hands the move to the
        // window system. The handle is null until the native window exists.
        if (e->button() == Qt::LeftButton && window()->windowHandle())
            window()->windowHandle()->startSystemMove();
    }

private:
    QImage image_;
    QToolButton* fermer_;
};

// The client panel: the content frame's place, optionally white and rounded.
class TPanelClientDialogue : public QWidget {
public:
    using QWidget::QWidget;
    bool blanc = false;
    int bordure = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Painting nothing lets the dialog's own background show through.
        if (!blanc)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath chemin;
        chemin.addRoundedRect(QRectF(rect()), RayonDialogue, RayonDialogue);
        p.fillPath(chemin, Qt::white);
    }
};

// The cast is unchecked: panelTitre_ must be null or made by the base CreerPanelTitre. Callers
// test for null first, since an override that does not call the base leaves it null.
TBandeauDialogue* bandeau(QWidget* w) { return static_cast<TBandeauDialogue*>(w); }

} // namespace

QString TexteQt(const std::string& texte)
{
    const std::string utf8 = platform::windows1252ToUtf8(texte);
    // The length is passed explicitly, so a zero byte inside the text does not cut it short.
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

int ResultatBouton(TOLBDBouton bouton)
{
    switch (bouton) {
    case OLBYes: return 6;
    case OLBYesToAll: return 10;
    case OLBNo: return 7;
    case OLBNoToAll: return 9;
    case OLBCancel: return 2;
    case OLBOK: return 1;
    case OLBRetry: return 4;
    case OLBFermer: return 1;
    // OLBCreer and OLBInterrompre end here and share 0 with OLBAucun, so a caller must read
    // BoutonClique to tell them apart.
    default: return 0;
    }
}

std::string LibelleBoutonDialogue(TOLBDBouton bouton)
{
    switch (bouton) {
    case OLBYes: return LoadResString(RS_Oui);
    case OLBYesToAll: return LoadResString(RS_OuiTous);
    case OLBNo: return LoadResString(RS_Non);
    case OLBNoToAll: return LoadResString(RS_NonTous);
    case OLBCancel: return LoadResString(RS_Annuler);
    case OLBOK: return LoadResString(RS_Valider);
    case OLBRetry: return LoadResString(RS_Reessayer);
    case OLBFermer: return LoadResString(RS_Fermer);
    case OLBCreer: return LoadResString(RS_Creer);
    case OLBInterrompre: return LoadResString(RS_Interrompre);
    default: return {};
    }
}

// Yes, No and Cancel together give Cancel; Yes and No give No. With OLBOK alone the answer is
// OLBFermer though no such button is shown, and its result is 1, the same as OLBOK.
TOLBDBouton BoutonFermetureTitre(TOLBDBoutons boutons)
{
    if (Contient(boutons, OLBCancel))
        return OLBCancel;
    if (Contient(boutons, OLBNoToAll))
        return OLBNoToAll;
    if (Contient(boutons, OLBNo))
        return OLBNo;
    return OLBFermer;
}

// Walks from the last button to the first, moving x leftwards from the right edge, and inserts at
// the front so the list reads left to right. In a panel of 300 with Yes 75, No 75 and Cancel 90,
// no skin: Cancel at 210, No at 208 - 75 = 133, Yes at 131 - 75 = 56. With a skin they sit at 210,
// 135 and 60. A panel that is too narrow gives negative positions; the dialog's minimum width
// prevents that.
std::vector<TPlacementBouton> PlacerBoutonsDialogue(TOLBDBoutons boutons,
                                                    const std::array<int, NombreBoutonsDialogue>& largeurs,
                                                    int largeurPanneau, bool avecSkin)
{
    std::vector<TPlacementBouton> places;
    int x = largeurPanneau;
    for (int b = OLBInterrompre; b >= OLBYes; --b) {
        if (!Contient(boutons, static_cast<TOLBDBouton>(b)))
            continue;
        const int gauche = x - largeurs[b];
        places.insert(places.begin(), {static_cast<TOLBDBouton>(b), gauche});
        x = gauche - (avecSkin ? 0 : 2);
    }
    return places;
}

// Must use the same gaps as PlacerBoutonsDialogue, since the minimum width comes from here. Widths
// 75, 75 and 90 give 1 + 240 + 6 = 247 without a skin and 241 with one.
int LargeurRangeeBoutons(TOLBDBoutons boutons, const std::array<int, NombreBoutonsDialogue>& largeurs, bool avecSkin)
{
    int n = 0;
    int largeur = 1;
    for (int b = OLBYes; b <= OLBInterrompre; ++b)
        if (Contient(boutons, static_cast<TOLBDBouton>(b))) {
            ++n;
            largeur += largeurs[b] + (avecSkin ? 0 : 2);
        }
    return n ? largeur : 0;
}

int LargeurPrefereeBouton(const QFont& police, const std::string& libelle)
{
    QString t = TexteQt(libelle);
    // The ampersand marks the shortcut letter and is not drawn, so it must not count in the width.
    // A caption 40 wide gives 70, raised to 75; one 60 wide gives 90.
    t.remove(QLatin1Char('&'));
    return std::max(75, QFontMetrics(police).horizontalAdvance(t) + 30);
}

// ---------------------------------------------------------------------------

TOLCustomBoiteDeDialogue::TOLCustomBoiteDeDialogue(QWidget* proprietaire)
    : QDialog(proprietaire, Qt::Dialog | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint),
      TOLSkinnableControle(this)
{
}

TOLCustomBoiteDeDialogue::~TOLCustomBoiteDeDialogue() = default;

// Initialiser is virtual, but during a constructor the call reaches no override from a class
// further derived than the one being built.
void TOLCustomBoiteDeDialogue::Creer(TOLBDBoutons boutons, const std::string& caption, const TFabriqueContenu& contenu,
                                     const QImage* image, TOLbsSkinData* skinData)
{
    Initialiser(boutons, caption, contenu, image, skinData);
}

void TOLCustomBoiteDeDialogue::Initialiser(TOLBDBoutons boutons, const std::string& caption,
                                           const TFabriqueContenu& contenu, const QImage* image,
                                           TOLbsSkinData* skinData)
{
    // Keeps Disposer idle until the band, client panel and buttons row all exist.
    enDisposition_ = true;
    largeurBordure_ = 2;
    couleurBordure_ = CouleurJeu(JeuCouleursViolette(), QPalette::Shadow);
    setModal(true);
    // A starting size only: both branches on boutons below reach AjusterTaille, which replaces it.
    resize(424, 211);
    policeTitre_ = QFont(QStringLiteral("Arial"));
    policeTitre_.setPointSize(9);
    policeTitre_.setBold(true);
    couleurPoliceTitre_ = 0xFFFFFF;
    CreerPanelTitre();
    auto* client = new TPanelClientDialogue(this);
    panelClient_ = client;
    couleurFond_ = CouleurJeu(JeuCouleursViolette(), QPalette::Midlight);
    // Must come after CreerPanelTitre, because the caption is stored in the band.
    SetCaption(caption);
    boutonClique_ = OLBAucun;
    panelBoutons_ = new QWidget(this);
    enDisposition_ = false;
    if (skinData) {
        OLSkinInformations.SetOLSkinData(skinData);
        DimensionnerBoutons();
    }
    // Skin data changes the gap between buttons, and so the minimum width, hence a new sizing at
    // each change. The callback is set after the first skin data, which is why that case calls
    // DimensionnerBoutons itself.
    OLSkinInformations.SetSurChangementSkinData([this](TOLbsSkinData*) { DimensionnerBoutons(); });
    if (boutons)
        SetBoutons(boutons);
    else
        DimensionnerBoutons();
    if (image)
        SetImage(*image);
    if (contenu)
        DefinirContenu(contenu);
    else
        AjusterTaille();
    Disposer();
}

void TOLCustomBoiteDeDialogue::CreerPanelTitre()
{
    auto* b = new TBandeauDialogue(this);
    b->couleur = CouleurJeu(JeuCouleursViolette(), QPalette::Shadow);
    b->police = policeTitre_;
    b->couleurPolice = couleurPoliceTitre_;
    connect(b->Fermer(), &QToolButton::clicked, this, [this] { SurFermerTitre(); });
    panelTitre_ = b;
}

QToolButton* TOLCustomBoiteDeDialogue::BoutonFermerTitreCtl() const
{
    return panelTitre_ ? bandeau(panelTitre_)->Fermer() : nullptr;
}

// Height of the window's inside that is not content. With a band of 22 and buttons: 22 + 4 + 30 +
// 4 = 60. The client border is added only with rounded corners, twice, for top and bottom.
int TOLCustomBoiteDeDialogue::hauteurExtra() const
{
    int extra = (panelTitre_ ? bandeau(panelTitre_)->HauteurAuto() : 0) + 4;
    if (boutons_)
        extra += HauteurRangee + 4;
    if (coinsClient_)
        extra += 2 * bordureClient_;
    return extra;
}

int TOLCustomBoiteDeDialogue::ClientLargeur() const { return FormeLargeur() - (coinsClient_ ? 2 * bordureClient_ : 0); }
int TOLCustomBoiteDeDialogue::ClientHauteur() const { return FormeHauteur() - hauteurExtra(); }

void TOLCustomBoiteDeDialogue::SetClientLargeur(int v)
{
    const int w = v + (coinsClient_ ? 2 * bordureClient_ : 0);
    // The minimum width wins over the request, so the content can end up wider than asked: v = 200
    // gives 216, but a row needing 263 holds the window at 263.
    resize(std::max(w + 16, minimumWidth()), height());
}

// The inverse of ClientHauteur: content 100 with 60 extra makes a window of 176, and 176 - 16 - 60
// gives 100 back.
void TOLCustomBoiteDeDialogue::SetClientHauteur(int v) { resize(width(), v + hauteurExtra() + 16); }

// In a window 176 high with a band of 22 and buttons, haut is 30 and bas is 160 - 30 = 130, so the
// panel starts at y 38 and is 100 high. With rounded corners that height includes the client
// border, which Disposer then takes off around the content.
QRect TOLCustomBoiteDeDialogue::rectangleContenu() const
{
    const int haut = (panelTitre_ ? bandeau(panelTitre_)->HauteurAuto() : 0) + 4 + (boutons_ ? 4 : 0);
    const int bas = FormeHauteur() - (boutons_ ? HauteurRangee : 0);
    return QRect(8, 8 + haut, FormeLargeur(), std::max(0, bas - haut));
}

// The content is measured at its present size, so a factory must return a frame that already has
// the size it wants. Without content the area is 300 by 100.
void TOLCustomBoiteDeDialogue::AjusterTaille()
{
    if (contenu_) {
        SetClientLargeur(contenu_->width());
        SetClientHauteur(contenu_->height());
    } else {
        SetClientLargeur(300);
        SetClientHauteur(100);
    }
    Disposer();
}

void TOLCustomBoiteDeDialogue::DefinirContenu(const TFabriqueContenu& fabrique)
{
    if (contenu_) {
        delete contenu_;
        // Cleared before AjusterTaille, which would otherwise measure the deleted frame. An empty
        // factory thus removes the content and returns the dialog to its default size.
        contenu_ = nullptr;
        AjusterTaille();
    }
    if (!fabrique)
        return;
    contenu_ = fabrique(panelClient_);
    if (!contenu_)
        return;
    // Covers a factory that ignored the parent it was given. Changing parent hides a widget, and a
    // child added to a visible parent starts hidden, hence the show() once the size is settled.
    contenu_->setParent(panelClient_);
    AjusterTaille();
    contenu_->show();
}

void TOLCustomBoiteDeDialogue::Disposer()
{
    // Placing children may cause another layout request; the flag makes that nested call return at
    // once.
    if (enDisposition_ || !panelClient_)
        return;
    enDisposition_ = true;
    if (panelTitre_) {
        const int hauteur = bandeau(panelTitre_)->HauteurAuto();
        panelTitre_->setGeometry(8, 8, FormeLargeur(), hauteur);
    }
    const QRect r = rectangleContenu();
    panelClient_->setGeometry(r);
    if (contenu_) {
        const int e = bordureClient_;
        // The size is held at 0 when the border is wider than the panel.
        contenu_->setGeometry(e, e, std::max(0, r.width() - 2 * e), std::max(0, r.height() - 2 * e));
    }
    if (panelBoutons_) {
        panelBoutons_->setVisible(boutons_ != 0);
        // This comes to height - 34: in a window 176 high the row covers 142 to 172, 4 pixels
        // below the content and 4 above the window's edge. The geometry must be set before
        // PlacerBoutons, which reads the row's width.
        panelBoutons_->setGeometry(8, 8 + FormeHauteur() + 16 - HauteurRangee - 12, FormeLargeur(), HauteurRangee);
        PlacerBoutons();
    }
    QPainterPath chemin;
    chemin.addRoundedRect(QRectF(rect()), RayonDialogue, RayonDialogue);
    // The mask cuts the frameless window to its rounded outline. It fits one size only, so it is
    // rebuilt at each layout.
    setMask(QRegion(chemin.toFillPolygon().toPolygon()));
    enDisposition_ = false;
    update();
}

void TOLCustomBoiteDeDialogue::SetBoutons(TOLBDBoutons boutons)
{
    // The controls are destroyed at once, so pointers obtained earlier from Bouton() are no longer
    // valid after this call.
    for (auto& b : boutonsCtl_) {
        delete b;
        b = nullptr;
    }
    largeurs_.fill(0);
    // The mask drops bit 0, OLBAucun, and the bits above OLBInterrompre, which have no slot in the
    // arrays.
    boutons_ = static_cast<TOLBDBoutons>(boutons & 0x07FE); // members 1 to 10
    creerBoutons();
}

void TOLCustomBoiteDeDialogue::creerBoutons()
{
    if (!panelBoutons_)
        return;
    for (int b = OLBInterrompre; b >= OLBYes; --b) {
        const auto bouton = static_cast<TOLBDBouton>(b);
        if (!Contient(boutons_, bouton))
            continue;
        auto* ctl = new TOLbsSkinButton(panelBoutons_);
        ctl->setObjectName(QStringLiteral("Bouton%1").arg(b));
        // The dialog sizes and places its buttons itself.
        ctl->SetCharteGraphique(false);
        ctl->SetCaption(TexteQt(LibelleBoutonDialogue(bouton)));
        ctl->OnClick = [this, bouton](QObject*) { SurBouton(bouton); };
        largeurs_[b] = LargeurPrefereeBouton(ctl->font(), LibelleBoutonDialogue(bouton));
        ctl->setFixedSize(largeurs_[b], HauteurBouton);
        boutonsCtl_[b] = ctl;
    }
    // The buttons were created from last to first, so the Tab order is chained again from left to
    // right, skipping the empty slots.
    QWidget* precedent = nullptr;
    for (int b = OLBYes; b <= OLBInterrompre; ++b)
        if (boutonsCtl_[b]) {
            if (precedent)
                setTabOrder(precedent, boutonsCtl_[b]);
            precedent = boutonsCtl_[b];
        }
    // Comes last because the minimum width is summed from largeurs_, filled in the loop above.
    DimensionnerBoutons();
}

void TOLCustomBoiteDeDialogue::DimensionnerBoutons()
{
    const bool skin = OLSkinInformations.ADesSkinData();
    // Set before AjusterTaille, as SetClientLargeur reads it. A row of 247 gives 263 with the
    // 8-pixel borders; without buttons there is no minimum.
    setMinimumWidth(boutons_ ? LargeurRangeeBoutons(boutons_, largeurs_, skin) + 16 : 0);
    AjusterTaille();
}

void TOLCustomBoiteDeDialogue::PlacerBoutons()
{
    if (!panelBoutons_)
        return;
    const bool skin = OLSkinInformations.ADesSkinData();
    for (const TPlacementBouton& p : PlacerBoutonsDialogue(boutons_, largeurs_, panelBoutons_->width(), skin))
        if (TOLbsSkinButton* b = boutonsCtl_[p.Bouton])
            b->move(p.Gauche, 0);
}

void TOLCustomBoiteDeDialogue::SurBouton(TOLBDBouton b)
{
    // Recorded before done, since Afficher reads boutonClique_ once the modal loop ends.
    boutonClique_ = b;
    done(ResultatBouton(b));
}

void TOLCustomBoiteDeDialogue::SurFermerTitre()
{
    // Recorded before the event, so a handler can already read the answer from BoutonClique. The
    // handler cannot stop the closing: done follows in either case.
    boutonClique_ = BoutonFermetureTitre(boutons_);
    if (OnBoutonFermerTitreClick)
        OnBoutonFermerTitreClick();
    done(ResultatBouton(boutonClique_));
}

int TOLCustomBoiteDeDialogue::Afficher()
{
    // Not now (platform::MessageLoop::modalLoopAllowed): no button clicked.
    if (platform::MessageLoop::modalLoopAllowed())
        exec();
    return ResultatBouton(boutonClique_);
}

void TOLCustomBoiteDeDialogue::reject()
{
    // Escape and closing the window record nothing.
    done(ResultatBouton(boutonClique_));
}

void TOLCustomBoiteDeDialogue::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(e);
}

void TOLCustomBoiteDeDialogue::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && windowHandle())
        windowHandle()->startSystemMove();
    QDialog::mousePressEvent(e);
}

void TOLCustomBoiteDeDialogue::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    Disposer();
}

void TOLCustomBoiteDeDialogue::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A pen is centred on its path, so the outline is drawn in by half its width to stay inside
    // the window: a border of 2 moves it in by 1.
    const qreal demi = largeurBordure_ / 2.0;
    QPainterPath chemin;
    chemin.addRoundedRect(QRectF(rect()).adjusted(demi, demi, -demi, -demi), RayonDialogue, RayonDialogue);
    // Filling the whole rectangle with the border colour first gives the smoothed corner pixels
    // that colour to blend with.
    p.fillRect(rect(), VersQColor(couleurBordure_));
    p.setPen(QPen(VersQColor(couleurBordure_), largeurBordure_));
    p.setBrush(VersQColor(couleurFond_));
    p.drawPath(chemin);
}

void TOLCustomBoiteDeDialogue::DefinirCouleurFond(TColor c)
{
    couleurFond_ = c;
    update();
}

void TOLCustomBoiteDeDialogue::DefinirCouleurTitre(TColor c)
{
    if (panelTitre_) {
        bandeau(panelTitre_)->couleur = c;
        panelTitre_->update();
    }
}

TColor TOLCustomBoiteDeDialogue::CouleurTitre() const { return panelTitre_ ? bandeau(panelTitre_)->couleur : 0; }

void TOLCustomBoiteDeDialogue::DefinirCouleurBordure(TColor c)
{
    couleurBordure_ = c;
    update();
}

void TOLCustomBoiteDeDialogue::DefinirLargeurBordure(int l)
{
    largeurBordure_ = l;
    update();
}

void TOLCustomBoiteDeDialogue::FocaliserBouton(TOLBDBouton b)
{
    if (TOLbsSkinButton* ctl = boutonsCtl_[b]) {
        ctl->SetDefault(true);
        ctl->setFocus();
    } else if (panelBoutons_) {
        // With no such button, as for OLBAucun, the focus goes to the row itself.
        panelBoutons_->setFocus();
    }
}

std::string TOLCustomBoiteDeDialogue::Caption() const
{
    if (!panelTitre_)
        return {};
    const QByteArray u = bandeau(panelTitre_)->caption.toUtf8();
    return platform::utf8ToWindows1252(std::string_view(u.constData(), static_cast<std::size_t>(u.size())));
}

void TOLCustomBoiteDeDialogue::SetCaption(const std::string& c)
{
    // The window title serves the system, such as its task list; the visible caption is the band's
    // copy, and Caption reads that one.
    setWindowTitle(TexteQt(c));
    if (panelTitre_) {
        bandeau(panelTitre_)->caption = TexteQt(c);
        panelTitre_->update();
    }
}

bool TOLCustomBoiteDeDialogue::BoutonFermerTitre() const
{
    // Uses isHidden rather than isVisible, which would answer false for a cross that is merely
    // waiting for its dialog to be shown.
    return panelTitre_ && !bandeau(panelTitre_)->Fermer()->isHidden();
}

void TOLCustomBoiteDeDialogue::SetBoutonFermerTitre(bool visible)
{
    if (panelTitre_)
        bandeau(panelTitre_)->Fermer()->setVisible(visible);
}

void TOLCustomBoiteDeDialogue::SetImage(const QImage& image)
{
    if (!panelTitre_)
        return;
    bandeau(panelTitre_)->SetImage(image);
    // A picture taller than the text can raise the band, so the window is sized again to keep the
    // content's height.
    AjusterTaille();
}

void TOLCustomBoiteDeDialogue::DefinirPoliceTitre(int points, bool gras, TColor couleur)
{
    // Read before the font changes, because the band's height enters ClientHauteur. Restoring it
    // at the end makes the window, not the content, take up the difference.
    const int contenuH = ClientHauteur();
    policeTitre_.setPointSize(points);
    policeTitre_.setBold(gras);
    couleurPoliceTitre_ = couleur;
    if (panelTitre_) {
        bandeau(panelTitre_)->police = policeTitre_;
        bandeau(panelTitre_)->couleurPolice = couleur;
        panelTitre_->update();
    }
    SetClientHauteur(contenuH);
}

void TOLCustomBoiteDeDialogue::DefinirPanelClient(int bordure, bool coinsArrondis, bool blanc)
{
    // Both sizes are read under the old border settings and set again under the new ones. Going
    // from no border to 5 with rounded corners keeps a content of 300 by 100 and makes the window
    // 10 larger each way.
    const int contenuL = ClientLargeur();
    const int contenuH = ClientHauteur();
    bordureClient_ = bordure;
    coinsClient_ = coinsArrondis;
    if (auto* c = static_cast<TPanelClientDialogue*>(panelClient_)) {
        c->blanc = blanc;
        c->bordure = bordure;
    }
    SetClientLargeur(contenuL);
    SetClientHauteur(contenuH);
}

TOLCustomBoiteDeDialogue* TOLCustomBoiteDeDialogue::BoiteDeDialogueDe(QWidget* controle)
{
    // The search starts at the parent, so a dialog passed in does not find itself. A null control,
    // or one outside such a dialog, gives null.
    for (QWidget* w = controle ? controle->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto* d = qobject_cast<TOLCustomBoiteDeDialogue*>(w))
            return d;
    return nullptr;
}
