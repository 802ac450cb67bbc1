/*
 * Runs a modal waiting window around a task that the caller carries out itself. A click on the
 * button only raises interrompu_, which the caller can read through Interrompu(); nothing here
 * stops the work. AjusterTaille derives the window size from the panels in use and disposer places
 * them from the bottom up, again on each resize. TerminerTraitement blocks in a local event loop,
 * which attente_ makes reachable from hideEvent, while ferme_ records an earlier closing so that
 * the wait is skipped.
 */
#include "ui/dialogues/OLEcranPatience.h"

#include "platform/CodePage.h"
#include "runtime/ChainesRessources.h"
#include "ui/base/JeuCaracteres.h"
#include "ui/base/OLConstantes.h"
#include "ui/base/UtilitairesCouleur.h"
#include "ui/dialogues/OLBoiteDeDialogue.h"
#include "ui/style/OLStyle.h"
#include "ui/style/OLbsSkinData.h"

#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

namespace {
namespace olecranpatience {
const TChaineRessource RS_Interrompre{"OLEcranPatience_Interrompre", 64945, "&Interrompre"};
const TChaineRessource RS_Fermer{"OLEcranPatience_SCloseButton", 64946, "&Fermer"};
const TChaineRessource RS_FinDeTraitement{"OLEcranPatience_FinDeTraitement", 64947, "Fin de traitement"};
constexpr int BordurePere = 10;
} // namespace olecranpatience
} // namespace

TFichePatience::TFichePatience(QWidget* proprietaire, const std::string& Texte, bool AvecJauge, bool AvecTrace,
                               bool Interruptible, bool AjouterEnTete_)
    : QWidget(proprietaire, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      TOLSkinnableControle(this),
      AjouterEnTete(AjouterEnTete_)
{
    setWindowTitle(QStringLiteral("Patientez"));
    setWindowModality(Qt::ApplicationModal);
    QFont police(QStringLiteral("Arial"));
    police.setPixelSize(16);
    police.setBold(true);
    AppliquerJeuCaracteres(police, ANSI_CHARSET);
    setFont(police);

    texte_ = new QLabel(TexteQt(Texte), this);
    texte_->setAlignment(Qt::AlignCenter);
    // Copied after the character set was applied to police, so the small font carries it too.
    QFont petite = police;
    petite.setPixelSize(11);
    texte_->setFont(petite);

    panelBouton_ = new QWidget(this);
    bouton_ = new QPushButton(TexteQt("  " + LoadResString(olecranpatience::RS_Interrompre)), panelBouton_);
    bouton_->setDefault(true);
    connect(bouton_, &QPushButton::clicked, this, [this] { interrompu_ = true; });

    panelGauge_ = new QWidget(this);
    pourcent_ = new QLabel(QStringLiteral("0%"), panelGauge_);
    pourcent_->setAlignment(Qt::AlignCenter);
    jauge_ = new QProgressBar(panelGauge_);
    jauge_->setRange(0, 100);
    jauge_->setValue(0);
    jauge_->setTextVisible(false);

    panelTrace_ = new QWidget(this);
    memo_ = new QPlainTextEdit(panelTrace_);
    memo_->setReadOnly(true);
    memo_->setFont(petite);

    // Visibility and the enabled state are settled before AjusterTaille, which computes the height
    // from them.
    panelGauge_->setVisible(AvecJauge);
    panelTrace_->setVisible(AvecTrace);
    traitementTermine_ = !Interruptible;
    bouton_->setEnabled(Interruptible);
    panelBouton_->setVisible(AvecTrace || Interruptible);
    if (traitementTermine_)
        bouton_->setText(TexteQt(LoadResString(olecranpatience::RS_Fermer)));
    AjusterTaille();
}

void TFichePatience::AjusterTaille()
{
    // isHidden() tells whether a panel itself was hidden; isVisible() would be false for all of
    // them until the form is shown. With button, gauge and trace the height is 45 + 44 + 300 + 51
    // = 440.
    const int hauteur = (bouton_->isEnabled() ? 45 : 0) + (!panelGauge_->isHidden() ? 44 : 0) +
                        (!panelTrace_->isHidden() ? 300 : 0) + 51;
    // A text 300 pixels wide asks for 300 + 20 + 10 = 330, which beats the minimum of 250 but not
    // the 590 used with the trace.
    const int largeurTexte =
        texte_->fontMetrics().horizontalAdvance(texte_->text()) + 2 * olecranpatience::BordurePere + 10;
    resize(std::max(largeurTexte, !panelTrace_->isHidden() ? 590 : 250), hauteur);
    // A hidden widget gets its resize event only when shown, and an unchanged size gives none, so
    // the layout is done here directly.
    disposer();
}

void TFichePatience::disposer()
{
    using namespace olecranpatience;
    const QRect r = rect().adjusted(BordurePere, BordurePere, -BordurePere, -BordurePere);
    texte_->setGeometry(r.left(), r.top(), r.width(), 41);
    // QRect::bottom() is top + height - 1, hence the + 1. bas is the lower limit of the space
    // still free, and each panel placed moves it up.
    int bas = r.bottom() + 1;
    if (!panelBouton_->isHidden()) {
        panelBouton_->setGeometry(r.left(), bas - 45, r.width(), 45);
        bouton_->setGeometry(4, 6, r.width() - 8, 32);
        bas -= 45;
    }
    if (!panelGauge_->isHidden()) {
        panelGauge_->setGeometry(r.left(), bas - 44, r.width(), 44);
        pourcent_->setGeometry(4, 4, r.width() - 8, 20);
        jauge_->setGeometry(4, 24, r.width() - 8, 16);
        bas -= 44;
    }
    // The trace takes what remains: at height 440 bas ends at 341, leaving 341 - 10 - 41 = 290.
    // The max keeps the height from going negative in a small window.
    panelTrace_->setGeometry(r.left(), r.top() + 41, r.width(), std::max(0, bas - r.top() - 41));
    memo_->setGeometry(panelTrace_->rect().adjusted(4, 4, -4, -4));
}

void TFichePatience::resizeEvent(QResizeEvent*) { disposer(); }

void TFichePatience::paintEvent(QPaintEvent*)
{
    const QPalette jeu = PaletteJeuCouleurs(OLSkinData() ? OLSkinData()->SkinJeuxCouleurs() : JeuCouleursGris());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), jeu.color(QPalette::Shadow));
    p.setPen(QPen(jeu.color(QPalette::Shadow), 2));
    p.setBrush(jeu.color(QPalette::Window));
    // The 2-pixel pen is centred on the outline, so the inset of 1 keeps the whole border inside
    // the window. The corners outside the curve keep the Shadow fill.
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
}

void TFichePatience::AjouterTrace(const std::string& Texte)
{
    const QString t = TexteQt(Texte);
    const QString ancien = memo_->toPlainText();
    // No line end is added, so the caller supplies it. After "a\n", adding "b\n" gives "b\na\n"
    // with AjouterEnTete and "a\nb\n" without.
    memo_->setPlainText(AjouterEnTete ? t + ancien : ancien + t);
    // Paints at once instead of waiting for the event loop, which may not run while the caller
    // works.
    memo_->repaint();
}

std::string TFichePatience::Trace() const
{
    // toPlainText separates lines with \n, so a "\r\n" that was added does not come back as such.
    const QByteArray u = memo_->toPlainText().toUtf8();
    return platform::utf8ToWindows1252(std::string_view(u.constData(), static_cast<std::size_t>(u.size())));
}

void TFichePatience::TerminerTraitement()
{
    traitementTermine_ = true;
    interrompu_ = false;
    bouton_->setEnabled(true);
    bouton_->setText(TexteQt(LoadResString(olecranpatience::RS_Fermer)));
    AjouterTrace(LoadResString(olecranpatience::RS_FinDeTraitement) + "\r\n");
    // Without a visible form there is no button to click, and the loop below would have nothing to
    // end it.
    if (ferme_ || isHidden())
        return;
    // The wait ends on the click, and also when the form is closed or hidden.
    QEventLoop boucle;
    auto fin = connect(bouton_, &QPushButton::clicked, &boucle, &QEventLoop::quit);
    attente_ = &boucle;
    boucle.exec();
    // Reset as soon as the loop ends, so that a later hideEvent does not reach a destroyed loop.
    // The form has to outlive the wait for this write to be valid.
    attente_ = nullptr;
    disconnect(fin);
}

void TFichePatience::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}

void TFichePatience::closeEvent(QCloseEvent* e)
{
    // Nothing resets this flag: once closed, the form no longer waits in TerminerTraitement.
    ferme_ = true;
    QWidget::closeEvent(e);
}

void TFichePatience::hideEvent(QHideEvent*)
{
    // An accepted close() also hides the form, so this one place ends the wait for both.
    if (attente_)
        attente_->quit();
}

std::unique_ptr<TFichePatience> CreerFichePatience(TOLbsSkinData* SkinData, const std::string& Titre,
                                                   const std::string& Texte, bool AjouterEnTete, bool AvecTrace,
                                                   bool Interruptible, bool AvecJauge)
{
    // The constructor takes its four flags in another order than this function. All are bool, so
    // the compiler would not notice a swap.
    auto fiche = std::make_unique<TFichePatience>(nullptr, Texte, AvecJauge, AvecTrace, Interruptible, AjouterEnTete);
    fiche->SetOLSkinData(SkinData);
    fiche->setWindowTitle(TexteQt(Titre));
    return fiche;
}
