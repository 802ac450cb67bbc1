// The application object: one per program, made on first use from the
// program's application class, owner of the program's life (start-up,
// message loop with the idle-time services, shutdown) and of its run mode
// (windowed program or service).
//
// The program's main():
//
//   TInstanceApplicationOstral::DefinirLigneCommande(argc, argv);
//   TInstanceApplicationOstral::DefinirClasse<TMonApplication>();
//   ... module initialisations, in their fixed order ...
//   GetApplicationOstral()->Run();
//   TClasseFinalisable::FinaliserClasses();   // frees the application object
//
// A subclass:
//   - DefinirService: sets the service names (runs before the run mode is
//     decided, from AfterConstruction);
//   - Initialize: calls TApplicationOstral::Initialize first, then makes its
//     own objects; Finalize frees them in reverse order and calls
//     TApplicationOstral::Finalize last. Both do the base work only at depth 1.
//
// Each time the message queue becomes empty the loop runs, in this order:
// the kind-0 idle services (in the main loop only, not in nested loops), the
// idle handler GestionnaireInactivite, the kind-1 services; then it waits
// unless the idle handler cleared its done flag.
//
// Main thread only.
#pragma once

#include "runtime/ClasseFinalisable.h"
#include "runtime/ObjetEvent.h"
#include "runtime/ServiceNTOstral.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TApplicationOstral : public TObjetAbonne {
    QZ_CLASSE(TApplicationOstral)
    // Use GetApplicationOstral(); a test may make its own (then call
    // AfterConstruction() itself).
    TApplicationOstral();
    ~TApplicationOstral() override;

    // Second step of the construction: DefinirService, then the run mode,
    // then the Qt application object when none exists (headless in service
    // mode, windowed otherwise). Subclasses overriding it call it first.
    void AfterConstruction() override;

    // The executable's file name without folder and extension.
    std::string Nom;
    TServiceNTOstral* ServiceNT() const { return serviceNT_.get(); }
    // The program's idle handler (sender, done flag); empty in the base.
    std::function<void(TObject* emetteur, bool& termine)> GestionnaireInactivite;
    // While false, SurInactivite does nothing.
    bool Inactivite = true;
    int32_t ProfondeurInitialisation() const { return profondeur_; }

    virtual void DefinirService() {}
    // Shows the text as an information message with the OK button (the
    // title is not used).
    virtual void AfficherMessage(const std::string& titre, const std::string& texte);
    virtual void AfficherAttente(const std::string& titre, const std::string& texte);
    virtual void EditerTraduction(const std::string& cle) {}
    virtual void TitreFiche(const std::string& cle, std::string& resultat) { resultat.clear(); }

    // Initialize, then the loop (even after a failed Initialize, which asks
    // the loop to end), then Finalize, once, however these end; every
    // exception is swallowed.
    virtual void Run();
    virtual void Initialize();
    virtual void Finalize();
    // Shows the main window, runs the loop until the end is asked, runs the
    // kind-0 services once more and deactivates every service.
    virtual void BoucleMessages();

    // The program's idle event: the idle handler, then the kind-1 services.
    void SurInactivite(TObject* emetteur, bool& termine);
    // Asks the message loop to end.
    void Terminer();

    bool EstService() const;
    void DemarrerService();
    void ArreterService();
    bool InstallerService();
    bool DesinstallerService();
    uint32_t EtatService();
    void SetNomService(const std::string& v);
    void SetLibelleService(const std::string& v);
    void SetDescriptionService(const std::string& v);
    void SetParametresService(const std::string& v);

    // The command line given by DefinirLigneCommande (without the program
    // path).
    static const std::vector<std::string>& Arguments();

private:
    void Inactif(bool boucle, bool& termine);

    int32_t profondeur_ = 0;
    std::unique_ptr<TServiceNTOstral> serviceNT_;
    bool applicationCreee_ = false;
};

// Holder of the application object, freed in the end-of-program pass.
class TInstanceApplicationOstral : public TClasseFinalisable {
public:
    using Fabrique = TApplicationOstral* (*)();
    // The program's application class (TApplicationOstral by default).
    static void DefinirClasse(Fabrique fabrique);
    template <class A>
    static void DefinirClasse()
    {
        DefinirClasse([]() -> TApplicationOstral* { return new A(); });
    }
    // The command line (program path first), read by the application object
    // when it is made.
    static void DefinirLigneCommande(int argc, char** argv);
    static void DefinirLigneCommande(std::vector<std::string> ligne);
    static const std::vector<std::string>& LigneCommande();

    // Makes the object on first call (factory, then AfterConstruction) and
    // registers this class for the end-of-program pass.
    static TApplicationOstral* InstanceApplication();
    static bool Existe();
    static void Finaliser();
};

TApplicationOstral* GetApplicationOstral();
