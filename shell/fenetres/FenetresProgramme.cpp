/*
 * Builds the windowed side of the program and ties it to the application object. One object owns
 * the skins, the main window and the identification form; CreerFenetres makes them in that order,
 * because the later ones use the earlier, then fills the callbacks through which the pilot shows,
 * hides and enables the two windows. LibererFenetres takes them down in the opposite order. The
 * destructor calls it too, so it has to do no harm when run a second time or when nothing was
 * created.
 */
#include "shell/fenetres/FenetresProgramme.h"

#include "messaging/TraceSimple.h"
#include "platform/windowed/WindowedToolkit.h"
#include "shell/ComposantsServiceWeb.h"
#include "shell/fenetres/EcrClientNouveau.h"
#include "shell/fenetres/EcrLicences.h"
#include "shell/fenetres/FicheProtocole.h"
#include "ui/base/RessourcesFormes.h"
#include "ui/dialogues/OLCadreTraductionEditeur.h"
#include "ui/service/InterfaceFenetree.h"
#include "ui/style/OLStyle.h"
#include "ui/style/SkinsApplicationQZ.h"

namespace {

class TFenetresProgramme : public IFenetresServiceWeb {
public:
    ~TFenetresProgramme() override { LibererFenetres(); }

    void InstallerInterface() override
    {
        InstallerInterfaceFenetree();
        InstallerStyleOL();
    }

    void CreerFenetres(TApplicationServiceWeb& application) override
    {
        TPiloteEtatClient& pilote = *application.Pilote();
        // The application's skins: skin data 0 for the screens, 1 for the forms.
        skins_ = std::make_unique<TSkinsApplicationQZ>();
        TSkinsApplicationQZ::DeclarerImagesDaltoniennes();
        skins_->ConstruireImagesLettrees();
        skins_->InitialiserSkin(skins_->LireJeuCouleurs());
        // The screens' help pages, in the forms' skin.
        TApplicationQZ::ProcEditerTraduction = [this](const std::string& cle) {
            return EditerTraductionFiche(cle, skins_ ? skins_->DonneesSkin(1) : nullptr);
        };
        TApplicationQZ::ProcTitreFiche = [](const std::string& cle) { return TitreRessourceForme(cle); };
        TEcranClientNouveau::TLiens liens;
        // The main window receives pointers to data held by skins_, which is why skins_ is
        // released after the windows.
        liens.Skin0 = skins_->DonneesSkin(0);
        liens.Skin1 = skins_->DonneesSkin(1);
        liens.Session = &application.Session();
        liens.NetClient = application.NetClient();
        // When the web service is of another class, or there is none, ModuleSvcW keeps its default
        // value.
        if (auto* module = dynamic_cast<TModuleServiceWeb*>(application.ServiceWeb()))
            liens.ModuleSvcW = &module->Module();
        liens.ServiceWeb = application.ServiceWeb();
        // The base is asked for at the time of the call, so a base opened or closed later is
        // followed; without one the name is empty.
        liens.NomFichierBase = [&application] {
            return application.Base() ? application.Base()->NomFichierBase() : std::string();
        };
        liens.ModeService = application.EstService();
        ecranClient_ = std::make_unique<TEcranClientNouveau>(liens);
        DefinirFenetrePrincipale(ecranClient_.get());
        ecranLicence_ = std::make_unique<TEcranLicence>(application.Session(), application.NetClient());
        // The form takes its skin from the main window, which must therefore exist already.
        ecranLicence_->SetOLSkinData(ecranClient_->SkinData(1));
        ecranClient_->Licence = ecranLicence_.get();
        ecranLicence_->ActiverFenetrePrincipale = [this](bool active) {
            if (ecranClient_)
                ecranClient_->setEnabled(active);
        };
        auto controleur = std::make_unique<TControleurActiviteUtilisateurServiceWeb>(*ecranClient_);
        // The main window keeps a plain pointer, taken before the move empties the local one; the
        // application becomes the owner.
        ecranClient_->Controleur = controleur.get();
        application.SetControleurActivite(std::move(controleur));
        application_ = &application;

        pilote.Fenetres.AfficherFenetrePrincipale = [this] {
            ecranClient_->show();
            ecranClient_->setEnabled(true);
        };
        pilote.Fenetres.Identification = [this](bool visible, bool active) {
            ecranLicence_->setEnabled(active);
            if (visible) {
                // Gives the top-left corner that puts one centre on the other: a main window
                // centred at (500, 400) and a form whose own centre is (150, 100) put the form at
                // (350, 300).
                ecranLicence_->move(ecranClient_->geometry().center() - ecranLicence_->rect().center());
                ecranLicence_->Montrer();
            } else {
                ecranLicence_->hide();
            }
        };
        pilote.Fenetres.DesactiverIdentification = [this] { ecranLicence_->setEnabled(false); };
        pilote.Fenetres.Attente = [this](bool visible) { ecranClient_->AfficherAttente(visible); };
        pilote.Fenetres.AjusterOnglets = [this] { ecranClient_->AjusterOnglets(); };
        DefinirFenetreTraceProtocole(&AfficherFicheProtocole);
    }

    void LibererFenetres() override
    {
        // The controller refers to the main window, so it is taken away from the application while
        // that window still exists.
        if (ecranClient_ && application_)
            application_->SetControleurActivite(nullptr);
        application_ = nullptr;
        DefinirFenetreTraceProtocole(nullptr);
        LibererFicheProtocole();
        TApplicationQZ::ProcEditerTraduction = nullptr;
        TApplicationQZ::ProcTitreFiche = nullptr;
        // The identification form goes before the main window, which its ActiverFenetrePrincipale
        // callback reaches.
        ecranLicence_.reset();
        ecranClient_.reset();
        if (skins_)
            skins_->Liberer();
        skins_.reset();
    }

    TEcranClientNouveau* EcranClient() const override { return ecranClient_.get(); }
    TEcranLicence* EcranLicence() const override { return ecranLicence_.get(); }

private:
    // Borrowed; set by CreerFenetres and null again after LibererFenetres.
    TApplicationServiceWeb* application_ = nullptr;
    std::unique_ptr<TEcranClientNouveau> ecranClient_;
    std::unique_ptr<TEcranLicence> ecranLicence_;
    std::unique_ptr<TSkinsApplicationQZ> skins_;
};

} // namespace

std::unique_ptr<IFenetresServiceWeb> CreerFenetresProgramme() { return std::make_unique<TFenetresProgramme>(); }

void InstallerFenetresProgramme()
{
    // No window is made here: the factory is merely recorded, and the windows appear when the
    // object it returns is told to create them.
    platform::installWindowedToolkit();
    DefinirFabriqueFenetres(&CreerFenetresProgramme);
}
