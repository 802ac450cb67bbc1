/*
 * Shows waiting and progress windows while the program works. A window keeps a minimum, a maximum
 * and a current value, copies them into its gauge on refresh, and lets option bits decide which
 * parts are visible; the visible parts are then measured, the window resized and its children
 * placed. The begin, advance and end functions share one window between calls: the global one if
 * it is set, otherwise a progress form created on demand and deleted at the end. The other
 * routines build a temporary window around a callback, run it in the calling thread and remove the
 * window even if the callback throws.
 */
#include "ui/dialogues/OLPatience.h"

#include "runtime/ChainesRessources.h"
#include "ui/base/Horloge.h"
#include "ui/base/ImagesProgramme.h"
#include "ui/base/OLPNGImage.h"
#include "ui/base/UtilitairesCouleur.h"
#include "ui/controles/OLGaugeInfinie.h"
#include "ui/dialogues/OLBoiteDeDialogue.h"
#include "ui/dialogues/Patience.h"
#include "ui/dialogues/Progression.h"
#include "ui/style/OLStyle.h"
#include "ui/style/OLbsSkinData.h"
#include "ui/style/SkinsApplicationQZ.h"

#include "localisation/Traduction.h"
#include "platform/CodePage.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QWindow>

#include <algorithm>
#include <climits>
#include <memory>

// When set, it takes precedence over the progress form in the three functions for progress. They
// show, update and hide it but do not free it.
TOLSkinPatience* PatienceGlobale = nullptr;
// Owned by the progress functions: created in DebuterProgressionFenetree, deleted and set back to
// null in TerminerProgressionFenetree. Non-null means that a progress is under way.
TFicheProgression* FicheProgressionCourante = nullptr;
// Not owned. Lets the work started by some of the routines below reach the temporary window and
// advance it; it is valid only while that work runs.
IPatience* PatienceCourante = nullptr;

namespace {
namespace olpatience {

const TChaineRessource RS_TraitementEnCours{"OLPatience_OLPatienceTraitementEnCours", 64940, "Traitement en cours ..."};
const TChaineRessource RS_VeuillezPatienter{"OLPatience_OLPatienceVeuillezPatienter", 64941, "Veuillez patienter"};
const TChaineRessource RS_Interrompre{"OLPatience_OLPatienceInterrompre", 64942, "&Interrompre"};

// Returns a reference, so the same function serves to read and to set the pointer. The local
// static exists from the first call, whatever the order in which other globals are initialised.
// The skin data is not owned.
TOLbsSkinData*& skinDataPatience()
{
    static TOLbsSkinData* s = nullptr;
    return s;
}

// The logo "LogoOstralFairePatienter": an hourglass on a rounded square.
QImage imageLogoPatience()
{
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it must be cleared before anything is drawn; the
    // corners outside the rounded square stay transparent.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(4, 4, 56, 56);
    p.setPen(Qt::NoPen);
    const QPalette olive = PaletteJeuCouleurs(JeuCouleursOlive());
    p.setBrush(olive.color(QPalette::Dark));
    p.drawRoundedRect(r, 9, 9);
    const QPointF c = r.center();
    // Around the centre (32, 32) the points are (18, 15), (46, 15), (18, 49) and (46, 49), then
    // back to the start. Going from top right to bottom left makes the two long sides cross in the
    // centre; listing the corners in circular order would give a plain rectangle.
    QPainterPath sablier;
    sablier.moveTo(c.x() - 14, c.y() - 17);
    sablier.lineTo(c.x() + 14, c.y() - 17);
    sablier.lineTo(c.x() - 14, c.y() + 17);
    sablier.lineTo(c.x() + 14, c.y() + 17);
    sablier.closeSubpath();
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(olive.color(QPalette::Light));
    p.drawPath(sablier);
    return image;
}

// The logo stretched to its square.
class TLogoPatience : public QWidget {
public:
    explicit TLogoPatience(QWidget* parent) : QWidget(parent)
    {
        // The image has to be declared before it can be loaded by name. The static initialiser
        // does this once, when the first logo is built, and later instances only load.
        static const bool declaree = [] {
            DeclarerRessourceImage(TTypeRessourceImage::Png, "LogoOstralFairePatienter", imageLogoPatience);
            return true;
        }();
        (void)declaree;
        image_ = ChargerImageRessource(TClasseImage::Png, "LogoOstralFairePatienter");
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(rect(), image_);
    }

private:
    QImage image_;
};

QString texteQt(const std::string& t) { return TexteQt(t); }

} // namespace olpatience
} // namespace

// Computes the client size without touching a widget. H adds up the stacked parts with a gap of 4
// after each optional one, R is the height of the bottom row, and W the widest line. Disposer must
// place the parts with the same gaps.
QSize TailleClientPatience(const TPartiesPatience& p)
{
    int H = p.HauteurTexte;
    if (p.Secondaire)
        H += p.HauteurSecondaire + 4;
    if (p.Infinie)
        H += p.HauteurInfinie + 4;
    if (p.Jauge)
        H += p.HauteurJauge + 4;
    int R = p.HauteurAttente;
    // The waiting text and the button share the bottom row, so the taller of the two counts and
    // their heights are not added.
    if (p.Bouton && p.HauteurBouton > R)
        R = p.HauteurBouton;
    const int W = std::max({p.LargeurSecondaire, p.LargeurTexte, (p.Bouton ? p.LargeurBouton + 4 : 0) + p.LargeurAttente});
    // The logo is a square as high as the client area, R + H + 4, and is followed by a gap of 4,
    // hence R + H + 8 besides W. With a text of 15, an endless gauge of 16 and a bottom row of 15,
    // H is 35 and R is 15: for W = 316 the result is 374 by 54.
    return QSize(R + H + W + 8, R + H + 4);
}

// ---------------------------------------------------------------------------

TOLCustomPatience::TOLCustomPatience(QWidget* proprietaire, const std::string& Texte, TOLPatienceOptions Options,
                                     TOLbsSkinData* SkinData)
    : QWidget(proprietaire, Qt::Window | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint),
      TOLSkinnableControle(this)
{
    Initialiser(Texte, Options, SkinData);
}

// The short form: default text, endless gauge and no skin, which keeps the grey colours chosen in
// Initialiser.
TOLCustomPatience::TOLCustomPatience(QWidget* proprietaire)
    : TOLCustomPatience(proprietaire, LoadResString(olpatience::RS_TraitementEnCours), OLPOInfinie, nullptr)
{
}

// A window destroyed while it is the current one clears the pointer, so nothing can advance a
// window that no longer exists. Another current window is left alone.
TOLCustomPatience::~TOLCustomPatience()
{
    if (PatienceCourante == this)
        PatienceCourante = nullptr;
}

// Shared by the constructors. It sets the state first, then creates the children, and only then
// applies options and sizes, since those steps use every child widget.
void TOLCustomPatience::Initialiser(const std::string& Texte, TOLPatienceOptions Options, TOLbsSkinData* SkinData)
{
    using namespace olpatience;
    QFont police(QStringLiteral("Arial"));
    police.setPointSize(9);
    setFont(police);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    setPalette(palette);
    interrompu_ = false;
    couleurBordure_ = CouleurJeu(JeuCouleursGris(), QPalette::Shadow);
    setMinimumSize(416, 96);
    // The widget is still hidden, so Qt holds back the resize event until it is shown. Otherwise
    // Disposer would run here, before the children exist.
    resize(416, 96);
    couleurFond_ = CouleurJeu(JeuCouleursGris(), QPalette::Midlight);
    valeurMin_ = 0;
    valeurMax_ = 100;
    valeur_ = 0;
    derniereActualisation_ = 0;
    options_ = Options;

    logo_ = new TLogoPatience(this);
    labelTexte_ = new QLabel(olpatience::texteQt(Texte), this);
    labelSecondaire_ = new QLabel(this);
    // Plain text keeps characters such as < from being read as markup. The width of 316 must match
    // the one used by AjusterTaille and Disposer, because it decides where lines wrap and so how
    // high the labels are.
    for (QLabel* l : {labelTexte_, labelSecondaire_}) {
        l->setWordWrap(true);
        l->setTextFormat(Qt::PlainText);
        l->setFixedWidth(316);
    }
    labelAttente_ = new QLabel(olpatience::texteQt(LoadResString(RS_VeuillezPatienter)), this);

    jauge_ = new QProgressBar(this);
    jauge_->setFixedHeight(16);
    jauge_->setTextVisible(false);
    QPalette vert = jauge_->palette();
    vert.setColor(QPalette::Highlight, VersQColor(0x33FF33));
    jauge_->setPalette(vert);

    jaugeInfinie_ = new TOLGaugeInfinie(this);
    // The animation stays off until AppliquerOptions knows whether the endless gauge is wanted.
    jaugeInfinie_->SetStartAuto(false);
    jaugeInfinie_->resize(jaugeInfinie_->width(), 16);
    jaugeInfinie_->SetCouleurFond(0xFFFFFF);
    jaugeInfinie_->SetNbImage(3);
    jaugeInfinie_->SetCouleurTransparente(0xFF00FF);
    jaugeInfinie_->SetChangeCouleurPicture(true);
    jaugeInfinie_->SetCouleur(0x0000FF);

    bouton_ = new QPushButton(olpatience::texteQt(LoadResString(olpatience::RS_Interrompre)), this);
    bouton_->setFixedHeight(25);
    bouton_->setFixedWidth(LargeurPrefereeBouton(bouton_->font(), LoadResString(olpatience::RS_Interrompre)));
    // A click only records the request; nothing here stops the work. It is delivered only when
    // events are processed, so long work has to allow for that and look at the flag itself.
    connect(bouton_, &QPushButton::clicked, this, [this] { interrompu_ = true; });

    if (SkinData)
        OLSkinInformations.SetOLSkinData(SkinData);
    // Comes before AjusterTaille, which counts only the parts that the options have left visible.
    AppliquerOptions();
    Actualiser();
    AjusterTaille();
}

// The two gauges exclude each other: the endless one is shown and animated with OLPOInfinie, the
// one with a value in every other case. The size is not adjusted here; callers do that afterwards.
void TOLCustomPatience::AppliquerOptions()
{
    const bool infinie = (options_ & OLPOInfinie) != 0;
    jaugeInfinie_->setVisible(infinie);
    jaugeInfinie_->SetStartAuto(infinie);
    jauge_->setVisible(!infinie);
    labelSecondaire_->setVisible((options_ & OLPOInfoSecondaire) != 0);
    bouton_->setVisible((options_ & OLPOAvecInterruption) != 0);
    Actualiser();
}

// Replaces the whole set of options, so bits that should stay must be passed again.
void TOLCustomPatience::SetOptions(TOLPatienceOptions o)
{
    options_ = o;
    AppliquerOptions();
    AjusterTaille();
}

void TOLCustomPatience::Actualiser()
{
    derniereActualisation_ = HorlogeUI::Maintenant();
    // The values are unsigned 32-bit but QProgressBar works with int. Larger values are cut to
    // INT_MAX, since a plain conversion could turn them negative.
    auto borne = [](std::uint32_t v) { return static_cast<int>(std::min<std::uint32_t>(v, INT_MAX)); };
    // The upper end is raised to the lower one if needed, which keeps the range valid while
    // minimum and maximum are being set one after the other.
    jauge_->setRange(borne(valeurMin_), std::max(borne(valeurMin_), borne(valeurMax_)));
    // QProgressBar ignores a value outside its range and would keep the old one, so the value is
    // brought into the range first. valeur_ itself stays as it was given.
    jauge_->setValue(std::clamp(borne(valeur_), jauge_->minimum(), jauge_->maximum()));
    // When counting down, valeur_ already is what remains, so it is shown as it stands. Counting
    // up with a maximum of 100 and a value of 30, the remaining figure is 70.
    const bool restant = (options_ & OLPOAfficherRestant) && !(options_ & OLPODecroissant);
    texteJauge_ = std::to_string(restant ? static_cast<std::uint32_t>(valeurMax_ - valeur_) : valeur_);
    // The number wins over the percentage if both options are set.
    if (options_ & OLPOChiffreProgression) {
        jauge_->setFormat(QString::fromStdString(texteJauge_));
        jauge_->setTextVisible(true);
    } else if (options_ & OLPOPourcentageProgression) {
        // Qt replaces %p with the percentage done, and the last % is printed as it is.
        jauge_->setFormat(QStringLiteral("%p%"));
        jauge_->setTextVisible(true);
    } else {
        jauge_->setTextVisible(false);
    }
}

int TOLCustomPatience::ValeurJauge() const { return jauge_->value(); }

// With OLPOActualisationSurTimer, a refresh is skipped until the clock has moved 500 past the last
// one: after a refresh at 1000, a call at 1499 does nothing and one at 1500 refreshes. This spares
// fast loops the cost of drawing. The new value is already stored, so the next refresh shows it.
void TOLCustomPatience::ActualiserSelonDelai()
{
    if ((options_ & OLPOActualisationSurTimer) && HorlogeUI::Maintenant() < derniereActualisation_ + 500)
        return;
    Actualiser();
}

// Stores the value without limiting it, unlike Avancer; only the gauge's copy is brought into
// range.
void TOLCustomPatience::Valeur(std::uint32_t v)
{
    valeur_ = v;
    ActualiserSelonDelai();
}

// When counting up, a new minimum also restarts the value there, so set it before the value. It
// refreshes without waiting for the delay.
void TOLCustomPatience::ValeurMin(std::uint32_t v)
{
    valeurMin_ = v;
    if (!(options_ & OLPODecroissant))
        valeur_ = v;
    Actualiser();
}

// The counterpart of ValeurMin: when counting down, the value starts again from the new maximum.
void TOLCustomPatience::ValeurMax(std::uint32_t v)
{
    valeurMax_ = v;
    if (options_ & OLPODecroissant)
        valeur_ = v;
    Actualiser();
}

void TOLCustomPatience::Avancer(std::uint32_t Pas)
{
    if (options_ & OLPODecroissant)
        valeur_ -= std::min(Pas, valeur_);
    else
        valeur_ += Pas;
    valeur_ = std::max(valeur_, valeurMin_);
    valeur_ = std::min(valeur_, valeurMax_);
    ActualiserSelonDelai();
}

// Keeps the window size, unlike SetCaption, which measures again.
void TOLCustomPatience::DefinirTexte(const std::string& Texte)
{
    labelTexte_->setText(olpatience::texteQt(Texte));
    // Draws at once, because the caller is usually busy and may not return to the event loop soon.
    // A hidden window has nothing to draw and gets the text when it is shown.
    if (isVisible())
        repaint();
}

void TOLCustomPatience::TexteInfoProgression(const std::string& Texte)
{
    labelSecondaire_->setText(olpatience::texteQt(Texte));
    if (isVisible())
        repaint();
}

// Returns the main text of the window, not the title held by Qt. The text goes through UTF-8 to
// Windows-1252, the form of the program's strings; u must stay alive while the view onto its bytes
// is in use.
std::string TOLCustomPatience::Caption() const
{
    const QByteArray u = labelTexte_->text().toUtf8();
    return platform::utf8ToWindows1252(std::string_view(u.constData(), static_cast<std::size_t>(u.size())));
}

void TOLCustomPatience::SetCaption(const std::string& c)
{
    labelTexte_->setText(olpatience::texteQt(c));
    AjusterTaille();
}

void TOLCustomPatience::Afficher()
{
    // The other windows of the program take no input while it is shown.
    setWindowModality(Qt::ApplicationModal);
    // The modality has to be set before this call, because Qt does not apply a change to a window
    // already visible.
    show();
    // The work normally starts right after this call and may block the event loop, so the window
    // is drawn now.
    repaint();
}

void TOLCustomPatience::Masquer() { hide(); }

void TOLCustomPatience::AjusterTaille()
{
    // An empty label still counts as one line of text, so the layout does not jump when a text
    // arrives.
    auto hauteur = [](QLabel* l) { return l->text().isEmpty() ? l->fontMetrics().height() : l->heightForWidth(316); };
    TPartiesPatience p;
    p.HauteurTexte = hauteur(labelTexte_);
    p.LargeurTexte = 316;
    // isHidden tells whether the part itself was hidden. isVisible would be false for every child
    // while the window is not shown yet, and the size would then leave all of them out.
    p.Secondaire = !labelSecondaire_->isHidden();
    p.HauteurSecondaire = hauteur(labelSecondaire_);
    p.LargeurSecondaire = 316;
    p.Infinie = !jaugeInfinie_->isHidden();
    p.HauteurInfinie = jaugeInfinie_->height();
    p.Jauge = !jauge_->isHidden();
    p.HauteurJauge = jauge_->height();
    // Disposer only moves this label, so its size has to be settled here, before its width and
    // height are read.
    labelAttente_->adjustSize();
    p.HauteurAttente = labelAttente_->height();
    p.LargeurAttente = labelAttente_->width();
    p.Bouton = !bouton_->isHidden();
    p.HauteurBouton = bouton_->height();
    p.LargeurBouton = bouton_->width();
    const QSize client = TailleClientPatience(p);
    // Adds a margin of 8 on each side and keeps the smallest size. A client area of 374 by 54
    // would give 390 by 70, so the window stays at 416 by 96.
    resize(std::max(client.width() + 16, 416), std::max(client.height() + 16, 96));
    // Called directly because resize sends no event for a hidden window or an unchanged size, yet
    // the visible parts may have changed.
    Disposer();
}

// Places the children inside the margin of 8. At 416 by 96, h is 80 and w is 400: the logo is 80
// wide, x becomes 84, and the gauges get 400 - 84 = 316, the width of the texts.
void TOLCustomPatience::Disposer()
{
    const int h = height() - 16;
    const int w = width() - 16;
    logo_->setGeometry(8, 8, h, h);
    int x = h + 4;
    labelTexte_->setGeometry(8 + x, 8, 316, labelTexte_->text().isEmpty() ? labelTexte_->fontMetrics().height()
                                                                           : labelTexte_->heightForWidth(316));
    // From here y is the next free line, relative to the margin. Only visible parts move it on, in
    // the order used by TailleClientPatience.
    int y = labelTexte_->height() + 4;
    if (!labelSecondaire_->isHidden()) {
        labelSecondaire_->setGeometry(8 + x, 8 + y, 316, std::max(labelSecondaire_->fontMetrics().height(),
                                                                  labelSecondaire_->heightForWidth(316)));
        y += labelSecondaire_->height() + 4;
    }
    if (!jaugeInfinie_->isHidden()) {
        jaugeInfinie_->setGeometry(8 + x, 8 + y, w - x, jaugeInfinie_->height());
        y += jaugeInfinie_->height() + 4;
    }
    if (!jauge_->isHidden()) {
        jauge_->setGeometry(8 + x, 8 + y, w - x, jauge_->height());
        y += jauge_->height() + 4;
    }
    labelAttente_->move(8 + x, 8 + y);
    // The button follows the waiting text on the same line, so x moves on and y does not.
    x += labelAttente_->width() + 4;
    if (!bouton_->isHidden())
        bouton_->move(8 + x, 8 + y);
    QPainterPath chemin;
    chemin.addRoundedRect(QRectF(rect()), 8, 8);
    // A mask does not follow the window's size, so it is built again at every layout. It cuts the
    // corners that a frameless window would otherwise show square.
    setMask(QRegion(chemin.toFillPolygon().toPolygon()));
    update();
}

void TOLCustomPatience::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    Disposer();
}

void TOLCustomPatience::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The border colour goes under everything, so the pixels between the stepped edge of the mask
    // and the smooth rounded path take that colour.
    p.fillRect(rect(), VersQColor(couleurBordure_));
    QPainterPath chemin;
    // The pen is 2 wide and centred on the path; moving the path in by 1 puts the outer edge of
    // the line on the window's edge.
    chemin.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
    p.setPen(QPen(VersQColor(couleurBordure_), 2));
    p.setBrush(VersQColor(couleurFond_));
    p.drawPath(chemin);
}

void TOLCustomPatience::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        // Escape only hides the window. The work goes on and interrompu_ is not set.
        Masquer();
        return;
    }
    QWidget::keyPressEvent(e);
}

void TOLCustomPatience::mousePressEvent(QMouseEvent* e)
{
    // The window has no title bar, so a press anywhere on its background starts the move.
    // windowHandle is null until the native window has been created.
    if (e->button() == Qt::LeftButton && windowHandle())
        windowHandle()->startSystemMove();
    QWidget::mousePressEvent(e);
}

// ---------------------------------------------------------------------------

TOLSkinPatience::TOLSkinPatience(QWidget* proprietaire, const std::string& Texte, TOLPatienceOptions Options,
                                 TOLbsSkinData* SkinData)
    : TOLCustomPatience(proprietaire, Texte, Options, SkinData)
{
    // The base constructor may already have set the skin data, but this callback did not exist
    // then, so a skin given at creation is applied explicitly. Later changes arrive through the
    // callback.
    OLSkinInformations.SetSurChangementSkinData([this](TOLbsSkinData* s) { appliquerSkin(s); });
    if (SkinData)
        appliquerSkin(SkinData);
}

void TOLSkinPatience::appliquerSkin(TOLbsSkinData* s)
{
    // Without skin data the colours in use are kept.
    if (!s)
        return;
    couleurFond_ = CouleurJeu(s->SkinJeuxCouleurs(), QPalette::Window);
    couleurBordure_ = CouleurJeu(s->SkinJeuxCouleurs(), QPalette::Shadow);
    update();
}

// ---------------------------------------------------------------------------

void DebuterProgressionFenetree(QWidget* Proprietaire, const std::string& Texte)
{
    if (PatienceGlobale) {
        PatienceGlobale->DefinirTexte(Texte);
        PatienceGlobale->Afficher();
        return;
    }
    // Calls are not counted: a second start while the form exists leaves it and its text
    // unchanged, and a single end closes it.
    if (FicheProgressionCourante)
        return;
    FicheProgressionCourante = new TFicheProgression(Proprietaire, Texte);
    FicheProgressionCourante->show();
    FicheProgressionCourante->repaint();
}

void AvancerProgressionFenetree(const std::string& Texte, int Valeur, int Maximum, bool Creer)
{
    if (PatienceGlobale) {
        // An empty text means that the present one stays.
        if (!Texte.empty())
            PatienceGlobale->DefinirTexte(Texte);
        PatienceGlobale->Valeur(static_cast<std::uint32_t>(Valeur));
        // For a window counting up, this refreshes without the delay, so a value held back by the
        // line above appears together with the new maximum.
        PatienceGlobale->ValeurMax(static_cast<std::uint32_t>(Maximum));
        PatienceGlobale->Afficher();
        return;
    }
    if (!FicheProgressionCourante) {
        // Without Creer, an advance outside a started progress is dropped and no window opens.
        if (!Creer)
            return;
        // The owner is the first visible top-level window found, or none if nothing is visible
        // yet.
        QWidget* principale = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->isWindow() && !principale)
                principale = w;
        // The global window is known to be null here, so this call creates the form and the
        // pointer used below is set.
        DebuterProgressionFenetree(principale, Texte);
    }
    FicheProgressionCourante->Avancer(Texte, Valeur, Maximum);
}

// Does nothing if no progress is shown. The global window is only hidden, ready for the next
// start, while the form is freed and its pointer cleared so that the next start creates a new one.
void TerminerProgressionFenetree()
{
    if (PatienceGlobale) {
        PatienceGlobale->Masquer();
        return;
    }
    if (FicheProgressionCourante) {
        FicheProgressionCourante->hide();
        delete FicheProgressionCourante;
        FicheProgressionCourante = nullptr;
    }
}

// ---------------------------------------------------------------------------

void DefinirSkinDataPatience(TOLbsSkinData* skinData) { olpatience::skinDataPatience() = skinData; }

void ExecuterAvecPatienceParDefaut(const std::string& Texte, const std::function<void()>& Methode)
{
    TPatienter fiche(nullptr, Texte);
    fiche.show();
    fiche.repaint();
    // Hides the window on every way out, including an exception from Methode. Being declared after
    // fiche, it is destroyed first, while the window still exists.
    struct Fin {
        TPatienter& f;
        ~Fin() { f.hide(); }
    } fin{fiche};
    // Calling an empty std::function throws, so it is tested first.
    if (Methode)
        Methode();
}

namespace {
namespace olpatience {

// The pattern of the skinned routines: a window of the options given,
// shown around the work, hidden and freed whatever happens.
void avecPatienceSkinee(const std::string& Texte, TOLPatienceOptions options, bool courante,
                        const std::function<void(TOLSkinPatience&)>& travail)
{
    // Read at each call, so a skin set through DefinirSkinDataPatience applies from the next
    // window on.
    TOLbsSkinData* skin = skinDataPatience() ? skinDataPatience() : DonneesSkinParDefaut();
    auto fenetre = std::make_unique<TOLSkinPatience>(nullptr, Texte, options, skin);
    // Declared after fenetre so that it runs before the window is freed: it hides it and, if
    // courante is set, clears the shared pointer. Setting that pointer is left to travail.
    struct Fin {
        TOLSkinPatience& f;
        bool courante;
        ~Fin()
        {
            f.Masquer();
            if (courante)
                PatienceCourante = nullptr;
        }
    } fin{*fenetre, courante};
    // The window is not shown yet; travail does that itself, so it can set values before the first
    // drawing.
    travail(*fenetre);
}

} // namespace olpatience
} // namespace

// The lambda can hold references to the arguments because the work is finished when this function
// returns. PatienceCourante is not set, so Methode cannot reach the window through it.
void ExecuterAvecPatienceSkinee(const std::string& Texte, const std::function<void()>& Methode)
{
    olpatience::avecPatienceSkinee(Texte, OLPOInfinie, false, [&](TOLSkinPatience& f) {
        f.Afficher();
        if (Methode)
            Methode();
    });
}

void ExecuterProcedureAvecPatience(const std::string& Texte, const std::function<void()>& Procedure)
{
    ExecuterAvecPatienceSkinee(Texte, Procedure);
}

void ExecuterAvecPatience2(const std::string& Texte, const std::function<void()>& Procedure)
{
    ExecuterAvecPatienceSkinee(Texte, Procedure);
}

void ExecuterMethodeAvecPatience(const std::string& Texte, const std::function<void()>& Methode)
{
    ExecuterAvecPatienceSkinee(Texte, Methode);
}

// Passes Parametre on to the callback but, unlike ExecuterProcedureParametreAvecPatience, leaves
// PatienceCourante alone. The last two arguments are also in the other order.
void ExecuterMethodeParametreAvecPatience(const std::string& Texte, int Parametre,
                                          const std::function<void(int)>& Methode)
{
    olpatience::avecPatienceSkinee(Texte, OLPOInfinie, false, [&](TOLSkinPatience& f) {
        f.Afficher();
        if (Methode)
            Methode(Parametre);
    });
}

void ExecuterProcedureParametreAvecPatience(const std::string& Texte, const std::function<void(int)>& Procedure,
                                            int Parametre)
{
    olpatience::avecPatienceSkinee(Texte, OLPOInfinie, true, [&](TOLSkinPatience& f) {
        f.Afficher();
        // Set before the call, so that Procedure can update the window while it runs; the true
        // given above has it cleared afterwards.
        PatienceCourante = &f;
        if (Procedure)
            Procedure(Parametre);
    });
}

void RepeterProcedureAvecPatience(const std::string& Texte, const std::function<void()>& Procedure,
                                  std::uint32_t Nombre)
{
    olpatience::avecPatienceSkinee(Texte, OLPOChiffreProgression | OLPODecroissant, false, [&](TOLSkinPatience& f) {
        // As the window counts down, this also sets the value to Nombre, so the gauge is full when
        // first shown.
        f.ValeurMax(Nombre);
        f.Afficher();
        // Runs Nombre times, and not at all for 0. The test n >= 1 ends the loop before the
        // unsigned counter could wrap.
        for (std::uint32_t n = Nombre; n >= 1; --n) {
            // Refreshes only at multiples of 10, to keep short repetitions fast. For 25 the window
            // starts at 25, then shows 20 before the 6th call and 10 before the 16th.
            if (n % 10 == 0)
                f.Valeur(n);
            if (Procedure)
                Procedure();
        }
    });
}

void RepeterMethodeAvecPatience(const std::string& Texte, std::uint32_t Nombre, const std::function<void()>& Methode)
{
    // Same work, with the count and the callback in the other order.
    RepeterProcedureAvecPatience(Texte, Methode, Nombre);
}

void ExecuterAvecProgression(const std::string& Texte, const std::function<void()>& Procedure, bool AvecValeur,
                             bool AvecInterruption)
{
    // With AvecValeur no bit is set, which gives the gauge with a value but neither number nor
    // percentage. Without it the gauge is endless.
    TOLPatienceOptions options = AvecValeur ? 0 : OLPOInfinie;
    if (AvecInterruption)
        options |= OLPOAvecInterruption;
    olpatience::avecPatienceSkinee(Texte, options, true, [&](TOLSkinPatience& f) {
        f.Afficher();
        // The procedure moves the gauge through this pointer, since it receives no argument. It is
        // cleared when the work ends, even by an exception.
        PatienceCourante = &f;
        if (Procedure)
            Procedure();
    });
}
