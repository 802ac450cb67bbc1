// The product's application classes, between TApplicationNetlib and the
// program's own class (subsystem of the shell):
//  - TApplicationCommuneOstral: the resource-module check at start-up,
//    messages, waiting displays and service installation;
//  - TApplicationQZ: version record and title, print definition, the
//    user-activity controller (skins, pictures and hints are the UI's);
//  - TApplicationQZBase: creates the timetable's network base.
// Initialize order: TApplicationQZ fills the version and the title first,
// then runs the inherited Initialize (which checks the resource module).
#pragma once

#include "dataclient/ApplicationNetlib.h"
#include "dataclient/ControleurActiviteUtilisateur.h"

#include <functional>
#include <memory>
#include <string>

class TDefinitionImpression;

class TApplicationCommuneOstral : public TApplicationNetlib {
    QZ_CLASSE(TApplicationCommuneOstral)
    TApplicationCommuneOstral() = default;

    // Inherited start-up, then the resource-module check: without a valid
    // module, the message "Installation incorrecte : impossible de charger
    // le module de ressources." and an exception with the same text.
    void Initialize() override;
    void AfficherErreurBase(TObject* verifiable, TResultat* erreur) override;

    bool CreerServiceNT();
    bool SupprimerServiceNT();
    bool SupprimerServicesNT(const std::string& nom);

protected:
    // The title shown with messages.
    std::string TitreApplication() const;
};

class TApplicationQZ : public TApplicationCommuneOstral {
    QZ_CLASSE(TApplicationQZ)
    TApplicationQZ();
    ~TApplicationQZ() override;

    // The application's title ("QUARZEL 2008" once initialised).
    std::string Titre;

    void Initialize() override;
    void Finalize() override;

    // The print definition, made on first use from ClasseDefinitionImpression.
    TDefinitionImpression& DefinitionImpression();
    virtual std::unique_ptr<TDefinitionImpression> ClasseDefinitionImpression();

    // The help pages of the screens: EditerTraduction shows the page named
    // by a help identifier, TitreFiche gives its title (the hint of a help
    // button). The windowed program sets the two procedures while its
    // windows exist (shell/fenetres/FenetresProgramme.cpp); unset, as in a service,
    // there is no page and no title. Neither ever throws.
    static std::function<int(const std::string& cle)> ProcEditerTraduction;
    static std::function<std::string(const std::string& cle)> ProcTitreFiche;
    void EditerTraduction(const std::string& cle) override;
    void TitreFiche(const std::string& cle, std::string& resultat) override;

    TControleurActiviteUtilisateur* ControleurActivite() const { return controleur_.get(); }
    void SetControleurActivite(std::unique_ptr<TControleurActiviteUtilisateur> c) { controleur_ = std::move(c); }

private:
    std::unique_ptr<TDefinitionImpression> definition_;
    std::unique_ptr<TControleurActiviteUtilisateur> controleur_;
};

class TApplicationQZBase : public TApplicationQZ {
    QZ_CLASSE(TApplicationQZBase)
    TApplicationQZBase() = default;

    void DebutRequeteServeur() override;
    void FinRequeteServeur() override;
    // Set by the timetable model: the pass over the courses touched during a
    // server request (prepared at its start, run at its end).
    std::function<void()> PreparerPassageRequete;
    std::function<void()> ExecuterPassageRequete;

protected:
    // A plain network base with table-option mask 0, followed by the globals
    // module; the program's class gives the timetable base instead.
    std::unique_ptr<TNetBase> CreerBase() override;
};

TApplicationCommuneOstral* GetApplicationCommuneOstral();
TApplicationQZ* GetApplicationQZ();
TApplicationQZBase* GetApplicationQZBase();
