/*
 * Implements the product layers of the application object: start-up and shutdown, messages,
 * service installation, help pages and the default network base. Initialisation runs from the
 * derived class inwards, and the nesting depth decides which steps belong to the outermost call.
 * The print definition is built on demand and dropped at the last finalisation. The accessors at
 * the end cast the single application object to the layer wanted.
 */
#include "dataclient/ApplicationQZ.h"

#include "dataclient/EcrGlobale.h"
#include "dataclient/NetBase.h"
#include "dataclient/SupVersion.h"
#include "localisation/Traduction.h"
#include "messaging/Codage.h"
#include "runtime/DefinitionImpression.h"
#include "runtime/Erreur.h"
#include "runtime/ServiceControlManager.h"
#include "runtime/SysUtils.h"

QZ_DEFINIR_CLASSE_ABSTRAITE(TApplicationCommuneOstral, TApplicationNetlib)
QZ_DEFINIR_CLASSE_ABSTRAITE(TApplicationQZ, TApplicationCommuneOstral)
QZ_DEFINIR_CLASSE_ABSTRAITE(TApplicationQZBase, TApplicationQZ)

namespace {
const char* const kModuleInvalide = "Installation incorrecte : impossible de charger le module de ressources.";

// Flattens a result tree into text, one line per node, indented two spaces per level: a root A
// with a child B gives "A", then "  B", each ended by CR LF. A null result, or a child that is not
// a TResultat, adds nothing.
std::string texteResultat(TResultat* r, int niveau = 0)
{
    if (!r)
        return {};
    std::string s = std::string(static_cast<size_t>(2 * niveau), ' ') + r->GetTexte() + "\r\n";
    for (int32_t i = 0; i < r->NombreFils(); ++i)
        s += texteResultat(dynamic_cast<TResultat*>(r->FilsNumero(i)), niveau + 1);
    return s;
}
} // namespace

void TApplicationCommuneOstral::Initialize()
{
    TApplicationNetlib::Initialize();
    // The inherited call has already raised the depth, so 1 means the outermost initialisation;
    // nested ones skip the module check.
    if (ProfondeurInitialisation() != 1)
        return;
    if (!ModuleDeRessourcesValide()) {
        // The message is shown before the throw, so the user sees the reason whatever the caller
        // does with the exception.
        AfficherMessage(TitreApplication(), kModuleInvalide);
        throw Exception(kModuleInvalide);
    }
}

void TApplicationCommuneOstral::AfficherErreurBase(TObject*, TResultat* erreur)
{
    // A null error gives an empty text here, since texteResultat accepts null.
    AfficherAttente("Erreur Base de donn\xE9" "es", texteResultat(erreur));
}

bool TApplicationCommuneOstral::CreerServiceNT()
{
    AfficherAttente(TitreApplication(), "Cr\xE9" "ation du service en cours ...");
    return InstallerService();
}

bool TApplicationCommuneOstral::SupprimerServiceNT()
{
    AfficherAttente(TitreApplication(), "Suppression de services en cours ...");
    return DesinstallerService();
}

bool TApplicationCommuneOstral::SupprimerServicesNT(const std::string& nom)
{
    AfficherAttente(TitreApplication(), "Suppression de services en cours ...");
    return TServiceControlManager::SupprimerService(nom);
}

// The product title exists only from TApplicationQZ on; any other class falls back on its Nom.
std::string TApplicationCommuneOstral::TitreApplication() const
{
    auto* qz = dynamic_cast<const TApplicationQZ*>(this);
    return qz ? qz->Titre : Nom;
}

// ---------------------------------------------------------------------------

TApplicationQZ::TApplicationQZ() = default;
// Defined here because the header only forward-declares TDefinitionImpression, and its unique_ptr
// needs the complete type to delete it.
TApplicationQZ::~TApplicationQZ() = default;

void TApplicationQZ::Initialize()
{
    // Tested before the inherited call, the outermost initialisation is still at depth 0. The
    // title must be ready by then, because the module check inside the inherited call shows it
    // with its message.
    if (ProfondeurInitialisation() == 0) {
        ProcedureVersion = &InitialiserVersion;
        InitialiserVersion(VersionProduit());
        Titre = TexteVersion(VersionProduit(), 1, false, true);
    }
    TApplicationCommuneOstral::Initialize();
    if (ProfondeurInitialisation() != 1)
        return;
    DefinitionImpression().Preparer();
    TNombreAleatoire::Initialiser(std::string());
}

void TApplicationQZ::Finalize()
{
    // The print definition is released before the inherited finalisation frees the bases.
    if (ProfondeurInitialisation() <= 1)
        definition_.reset();
    TApplicationCommuneOstral::Finalize();
}

std::function<int(const std::string&)> TApplicationQZ::ProcEditerTraduction;
std::function<std::string(const std::string&)> TApplicationQZ::ProcTitreFiche;

void TApplicationQZ::EditerTraduction(const std::string& cle)
{
    if (cle.empty() || !ProcEditerTraduction)
        return;
    try {
        ProcEditerTraduction(cle);
    } catch (...) {
        // A page that cannot be shown leaves the screen as it was.
    }
}

// The result is cleared first, so the caller's previous text does not survive an empty key, an
// unset procedure or an exception.
void TApplicationQZ::TitreFiche(const std::string& cle, std::string& resultat)
{
    resultat.clear();
    if (cle.empty() || !ProcTitreFiche)
        return;
    try {
        resultat = ProcTitreFiche(cle);
    } catch (...) {
        resultat.clear();
    }
}

std::unique_ptr<TDefinitionImpression> TApplicationQZ::ClasseDefinitionImpression()
{
    return std::make_unique<TDefinitionImpression>();
}

// Goes through the virtual factory, so a derived class can supply its own definition. The
// reference is valid until the outermost Finalize; a later call would build a new object.
TDefinitionImpression& TApplicationQZ::DefinitionImpression()
{
    if (!definition_)
        definition_ = ClasseDefinitionImpression();
    return *definition_;
}

// ---------------------------------------------------------------------------

std::unique_ptr<TNetBase> TApplicationQZBase::CreerBase()
{
    auto base = std::make_unique<TNetBase>(TNetBase::FabriqueSession{}, TNetBase::FabriqueControle{}, 0);
    // The globals module is told of the base before NetBase stores it, so BaseExiste still answers
    // false for that index during this call. Without a globals module the base is simply returned
    // unfollowed.
    if (TFicheGlobales* f = FicheGlobales())
        f->SuivreBase(*base);
    return base;
}

void TApplicationQZBase::DebutRequeteServeur()
{
    // Both passes are optional: until the model sets them, a server request starts and ends with
    // nothing to do here.
    if (PreparerPassageRequete)
        PreparerPassageRequete();
}

void TApplicationQZBase::FinRequeteServeur()
{
    if (ExecuterPassageRequete)
        ExecuterPassageRequete();
}

TApplicationCommuneOstral* GetApplicationCommuneOstral()
{
    return dynamic_cast<TApplicationCommuneOstral*>(GetApplicationNetlib());
}
// Null both when no application is alive and when the living one is of another class, so callers
// must test the result.
TApplicationQZ* GetApplicationQZ() { return dynamic_cast<TApplicationQZ*>(GetApplicationNetlib()); }
TApplicationQZBase* GetApplicationQZBase() { return dynamic_cast<TApplicationQZBase*>(GetApplicationNetlib()); }
