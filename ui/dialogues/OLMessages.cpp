/*
 * Builds the message dialogs and decides when one reaches the screen. A leaf class's constructor
 * calls CreerMessage, which creates the dialog, then runs the virtual title and picture steps,
 * where the derived kinds put their own colour, icon and right to wait. Afficher then runs the
 * dialog modally or appends it to one waiting queue shared by the program; a deferrable dialog
 * that closes shows the next one waiting, which does the same in its turn. The editor variant at
 * the end adds a document body and a caption edited in place on the title band.
 */
#include "ui/dialogues/OLMessages.h"

#include "platform/CodePage.h"
#include "platform/MessageLoop.h"
#include "runtime/ChainesRessources.h"
#include "ui/base/ImagesProgramme.h"
#include "ui/base/ImagesTitre.h"
#include "ui/base/OLPNGImage.h"
#include "ui/base/UtilitairesCouleur.h"
#include "ui/style/OLStyle.h"
#include "ui/style/OLbsSkinData.h"

#include <QLineEdit>
#include <QPalette>
#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <deque>

namespace {

const TChaineRessource RS_Information{"OLMessages_OLMessageInformation", 64911, "Information"};
const TChaineRessource RS_Confirmation{"OLMessages_OLMessageConfiramtion", 64912, "Confirmation"};

// The queue does not own its dialogs: a QPointer turns null when its dialog is destroyed, so
// entries may be dead and readers have to test them.
std::deque<QPointer<TOLCustomMessage>>& fileMessagesDifferes()
{
    static std::deque<QPointer<TOLCustomMessage>> f;
    return f;
}

QImage imageVide(int l, int h)
{
    // A new QImage holds uninitialised pixels; without the fill, the corners around the disc would
    // show garbage.
    QImage image(l, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

void disque(QPainter& p, QRectF r, QColor fond, const QString& signe)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(fond.darker(140), 1));
    p.setBrush(fond);
    p.drawEllipse(r);
    QFont f(QStringLiteral("Arial"));
    f.setBold(true);
    // With the 15-pixel disc used here, 15 * 0.75 = 11.25 is cut to an 11-pixel letter. Qt wants a
    // pixel size above 0, so a disc under 2 pixels high would not do.
    f.setPixelSize(static_cast<int>(r.height() * 0.75));
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(r, Qt::AlignCenter, signe);
}

} // namespace

QImage ImageMessageInformation()
{
    QImage image = imageVide(16, 16);
    QPainter p(&image);
    // The half-pixel inset lets the 1-pixel outline, centred on the edge of the disc, run from 0
    // to 16 and so fit the picture without being clipped.
    disque(p, QRectF(0.5, 0.5, 15, 15), QColor(0x2E, 0x7D, 0x32), QStringLiteral("i"));
    return image;
}

QImage ImageMessageConfirmation()
{
    QImage image = imageVide(16, 16);
    QPainter p(&image);
    disque(p, QRectF(0.5, 0.5, 15, 15), QColor(0x6A, 0x3D, 0x9A), QStringLiteral("?"));
    return image;
}

QImage ImageMonsieurFiche()
{
    // One picture for the help buttons of the title bands and the
    // assistant's band: the bands' strip.
    DeclarerImagesTitre();
    // When no picture comes back, value_or gives a null QImage, so callers have no optional to
    // unpack.
    return DessinerRessourceImage(TTypeRessourceImage::Png, "MonsieurFiche").value_or(QImage());
}

void DeclarerImagesMessages()
{
    // The initialiser of a local static runs once, at the first call, so later calls register
    // nothing again. The drawing functions are handed over, not called here.
    static const bool faites = [] {
        DeclarerRessourceImage(TTypeRessourceImage::Png, "MessageInformationIcone", ImageMessageInformation);
        DeclarerRessourceImage(TTypeRessourceImage::Png, "MessageConfirmationIcone", ImageMessageConfirmation);
        DeclarerImagesTitre();
        return true;
    }();
    (void)faites;
}

// ---------------------------------------------------------------------------

bool TOLCustomMessage::EnFile(const TOLCustomMessage* message)
{
    // A destroyed entry compares equal to nullptr, so a null message could be reported as queued;
    // callers test their pointer first.
    for (const auto& p : fileMessagesDifferes())
        if (p == message)
            return true;
    return false;
}

int TOLCustomMessage::NombreMessagesDifferes()
{
    int n = 0;
    // Counts live dialogs, so the result can be lower than the length of the queue.
    for (const auto& p : fileMessagesDifferes())
        n += p ? 1 : 0;
    return n;
}

void TOLCustomMessage::ViderMessagesDifferes()
{
    // The entries are moved to a local queue first, so that the shared one is already empty while
    // destructors run and the loop does not walk a container they could alter.
    auto file = std::move(fileMessagesDifferes());
    fileMessagesDifferes().clear();
    for (const auto& p : file)
        if (p && p->LibererApresAffichage)
            delete p.data();
}

void TOLCustomMessage::CreerMessage(TOLBDBoutons boutons, const std::string& caption, const TFabriqueContenu& contenu,
                                    TOLbsSkinData* skinData)
{
    // The order matters: the dialog must exist before its title and picture are set, and the size
    // is fitted last. The two virtual calls reach the derived overrides because the leaf
    // constructors make this call from their own bodies; from a base constructor they would stop
    // at that base.
    Creer(boutons, caption, contenu, nullptr, skinData);
    InitialiserTitre();
    InitialiserImage();
    AjusterTaille();
}

// Sets the common look. Overrides call this first and then change the band colour and Differable;
// the other way round, their values would be overwritten here.
void TOLCustomMessage::InitialiserTitre()
{
    SetBoutonFermerTitre(false);
    DefinirPoliceTitre(9, true, 0x000000);
    DefinirPanelClient(6, true, true);
    DefinirLargeurBordure(3);
    OLSkinInformations.SetSurChangementSkinData([this](TOLbsSkinData* s) { SurChangementSkinMessage(s); });
    const TJeuxCouleurs& jeu =
        OLSkinInformations.ADesSkinData() ? OLSkinInformations.OLSkinData()->SkinJeuxCouleurs() : JeuCouleursGris();
    DefinirCouleurTitre(CouleurJeu(jeu, QPalette::Midlight));
    DefinirCouleurFond(CouleurJeu(jeu, QPalette::Window));
    DefinirCouleurBordure(CouleurJeu(jeu, QPalette::Shadow));
    Differable = false;
}

void TOLCustomMessage::SurChangementSkinMessage(TOLbsSkinData* skinData)
{
    // Without skin data the background stays as it was. The band colour is not touched, so the
    // colour given by the kind of message survives a skin change.
    if (skinData)
        DefinirCouleurFond(CouleurJeu(skinData->SkinJeuxCouleurs(), QPalette::Window));
    DefinirCouleurBordure(CouleurJeu(JeuCouleursGris(), QPalette::Shadow));
    PlacerBoutons();
}

void TOLCustomMessage::BoutonParDefaut()
{
    // An equality test, not a membership test: Fermer takes the focus when it is the sole button.
    // With Yes and No, Yes gets it; with neither case, the focus is left alone.
    if (Boutons() == BD(OLBFermer))
        FocaliserBouton(OLBFermer);
    else if (Contient(Boutons(), OLBYes))
        FocaliserBouton(OLBYes);
}

void TOLCustomMessage::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    BoutonParDefaut();
}

int TOLCustomMessage::Afficher(bool Immediat)
{
    // Example: with one message open, an information message fails all three tests and is queued,
    // while a confirmation, not being deferrable, opens over the first.
    if ((NombreMessagesOuverts == 0 && Immediat) || !Differable || JamaisDiffere) {
        // Not now (platform::MessageLoop::modalLoopAllowed): no answer.
        if (!platform::MessageLoop::modalLoopAllowed())
            return ResultatBouton(BoutonClique());
        {
            // The inner block ends the count before the queue is served; otherwise the next dialog
            // would still see a message open and queue itself again.
            Ouvert ouvert;
            exec();
        }
        if (Differable) {
            auto& file = fileMessagesDifferes();
            while (!file.empty()) {
                // A QPointer, because the dialog may be destroyed while its own modal loop runs.
                QPointer<TOLCustomMessage> suivant = file.front();
                file.pop_front();
                if (!suivant)
                    continue; // deleted while it waited
                suivant->Afficher(true);
                // If another message is still open, the dialog has put itself back in the queue;
                // deleting it then would lose a message not yet shown.
                if (suivant && suivant->LibererApresAffichage && !EnFile(suivant))
                    delete suivant.data();
                // One dialog per closing is enough, since a deferrable one serves the queue
                // itself. Going on would also loop for ever on a dialog that keeps queuing itself
                // again.
                break;
            }
        }
        return ResultatBouton(BoutonClique());
    }
    fileMessagesDifferes().emplace_back(this);
    return ResultatBouton(BoutonClique());
}

// ---------------------------------------------------------------------------

void TOLMessagesInformations::CreerInformation(const std::string& caption, const TFabriqueContenu& contenu,
                                               TOLbsSkinData* skinData)
{
    CreerMessage(BD(OLBFermer), caption, contenu, skinData);
    // Has to follow CreerMessage, whose title step hides the cross.
    SetBoutonFermerTitre(true);
}

void TOLMessagesInformations::BoutonParDefaut() { FocaliserBouton(OLBFermer); }

std::string TOLCustomInformation::CaptionInformation()
{
    return LoadResString(RS_Information) + " - " + TexteVersionApplication;
}

void TOLCustomInformation::InitialiserTitre()
{
    TOLMessagesInformations::InitialiserTitre();
    DefinirCouleurTitre(0x99CC99);
    // Set after the inherited step, which resets it to false. A caller can still change it once
    // the dialog is built.
    Differable = true;
}

void TOLCustomInformation::InitialiserImage()
{
    DeclarerImagesMessages();
    SetImage(ChargerImageRessource(TClasseImage::Png, "MessageInformationIcone"));
}

TOLInformation::TOLInformation(QWidget* proprietaire, const TFabriqueContenu& contenu, TOLbsSkinData* skinData)
    : TOLCustomInformation(proprietaire)
{
    CreerInformation(CaptionInformation(), contenu, skinData);
}

std::string TOLcustomConfirmation::CaptionConfirmation()
{
    return LoadResString(RS_Confirmation) + " - " + TexteVersionApplication;
}

void TOLcustomConfirmation::InitialiserTitre()
{
    TOLCustomMessage::InitialiserTitre();
    DefinirCouleurTitre(0x9999CC);
    // A confirmation has to return the user's choice to its caller, which a queued dialog could
    // not do.
    Differable = false;
}

void TOLcustomConfirmation::InitialiserImage()
{
    // The names must be registered before the picture is asked for by name.
    DeclarerImagesMessages();
    SetImage(ChargerImageRessource(TClasseImage::Png, "MessageConfirmationIcone"));
}

TOLConfirmation::TOLConfirmation(QWidget* proprietaire, TOLBDBoutons boutons, const TFabriqueContenu& contenu,
                                 TOLbsSkinData* skinData)
    : TOLcustomConfirmation(proprietaire)
{
    CreerMessage(boutons, CaptionConfirmation(), contenu, skinData);
}

void TOLCustomMrFiche::InitialiserTitre()
{
    TOLMessagesInformations::InitialiserTitre();
    DefinirCouleurTitre(0x77E4FC);
    Differable = false;
}

void TOLCustomMrFiche::InitialiserImage()
{
    DeclarerImagesMessages();
    QImage bande;
    GraphiqueVersBitmap(ChargerImageRessource(TClasseImage::Png, "MonsieurFiche"), bande, 0xFF00FF);
    // Cuts out the fourth square, x from 54 to 71. The ARGB32 format provides the alpha channel
    // that lets a pixel set to 0 be fully transparent; the test masks alpha out and clears exact
    // magenta alone.
    QImage image = bande.copy(3 * 18, 0, 18, 18).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == 0xFF00FF)
                image.setPixel(x, y, 0);
    SetImage(image);
}

TOLMrFiche::TOLMrFiche(QWidget* proprietaire, const std::string& caption, const TFabriqueContenu& contenu,
                       TOLbsSkinData* skinData)
    : TOLCustomMrFiche(proprietaire)
{
    CreerInformation(caption, contenu, skinData);
}

// ---------------------------------------------------------------------------

TOLMrFicheEditeur::TOLMrFicheEditeur(QWidget* proprietaire, const std::string& fichierRTF, TOLbsSkinData* skinData,
                                     TOLModeEditeur mode)
    : TOLCustomMrFiche(proprietaire)
{
    // Calls CreerMessage rather than CreerInformation, so the band's cross stays hidden. The body
    // has to exist before the mode and the document are applied to it.
    CreerMessage(BD(OLBFermer), std::string(), [](QWidget* parent) {
        auto* cadre = new TOLSkinCadreEditeur(parent);
        cadre->TypeEditeur = OLAide;
        return cadre;
    }, skinData);
    AjusterTaille();
    DefinirMode(mode);
    if (!fichierRTF.empty())
        DefinirFichierRTF(fichierRTF);
}

// Null when the content is absent or of another type, hence the tests in the callers.
TOLSkinCadreEditeur* TOLMrFicheEditeur::Cadre() const { return qobject_cast<TOLSkinCadreEditeur*>(Contenu()); }

void TOLMrFicheEditeur::DefinirMode(TOLModeEditeur mode)
{
    // The body changes mode first, so on leaving design mode Caption() no longer reads the edit
    // box; the text is therefore taken straight from the box below.
    if (TOLSkinCadreEditeur* cadre = Cadre())
        cadre->SetMode(mode);
    if (mode == OLMConception) {
        // Asking for design mode twice keeps the existing box and what was typed in it.
        if (!editionTitre_ && PanelTitre()) {
            editionTitre_ = new QLineEdit(PanelTitre());
            editionTitre_->setObjectName(QStringLiteral("EditionTitre"));
            editionTitre_->setFrame(false);
            // The band's colour, so that the box covers the band's own caption.
            QPalette palette = editionTitre_->palette();
            palette.setColor(QPalette::Base, VersQColor(CouleurTitre()));
            palette.setColor(QPalette::Window, VersQColor(CouleurTitre()));
            palette.setColor(QPalette::Text, VersQColor(couleurPoliceTitre_));
            editionTitre_->setPalette(palette);
            editionTitre_->setFont(policeTitre_);
            editionTitre_->setText(TexteQt(TOLCustomBoiteDeDialogue::Caption()));
            PlacerEditionTitre();
            editionTitre_->show();
        }
    } else if (editionTitre_) {
        // The named array keeps the UTF-8 bytes alive for the string_view. The text must be read
        // before the box is deleted, and the base SetCaption stores it without the resizing done
        // by this class's own.
        const QByteArray u = editionTitre_->text().toUtf8();
        TOLCustomBoiteDeDialogue::SetCaption(
            platform::utf8ToWindows1252(std::string_view(u.constData(), static_cast<std::size_t>(u.size()))));
        delete editionTitre_;
        editionTitre_ = nullptr;
    }
    if (PanelTitre())
        PanelTitre()->show();
    update();
}

void TOLMrFicheEditeur::DefinirFichierRTF(const std::string& nom)
{
    fichierRTF_ = nom;
    if (TOLSkinCadreEditeur* cadre = Cadre())
        cadre->SetFichierRTF(nom);
    update();
}

std::string TOLMrFicheEditeur::Caption() const
{
    const TOLSkinCadreEditeur* cadre = Cadre();
    if (editionTitre_ && cadre && cadre->Mode() == OLMConception) {
        const QByteArray u = editionTitre_->text().toUtf8();
        return platform::utf8ToWindows1252(std::string_view(u.constData(), static_cast<std::size_t>(u.size())));
    }
    return TOLCustomBoiteDeDialogue::Caption();
}

void TOLMrFicheEditeur::SetCaption(const std::string& c)
{
    const TOLSkinCadreEditeur* cadre = Cadre();
    // In design mode the box and the caption beneath it are both updated, so they agree.
    if (editionTitre_ && cadre && cadre->Mode() == OLMConception)
        editionTitre_->setText(TexteQt(c));
    TOLCustomBoiteDeDialogue::SetCaption(c);
    AjusterTaille();
}

void TOLMrFicheEditeur::Disposer()
{
    TOLCustomMrFiche::Disposer();
    // Comes after the inherited layout, so that the box follows the band's new size.
    PlacerEditionTitre();
}

void TOLMrFicheEditeur::PlacerEditionTitre()
{
    if (!editionTitre_ || !PanelTitre())
        return;
    // The band is the box's parent: its left and top are 0 here.
    const int largeur = PanelTitre()->width() - 32;
    // Qt holds a widget's geometry to its maximum width, so the limit is raised before the box is
    // widened. For a band 300 wide and 24 high, the box is 268 by 22 at (24, 2), leaving 8 pixels
    // on the right; under 32 pixels the width is held at 0.
    editionTitre_->setMaximumWidth(std::max(0, largeur));
    editionTitre_->setGeometry(24, 2, std::max(0, largeur), std::max(0, PanelTitre()->height() - 2));
}

void TOLMrFicheEditeur::showEvent(QShowEvent* e)
{
    TOLCustomMrFiche::showEvent(e);
    if (PanelClient())
        PanelClient()->update();
}
