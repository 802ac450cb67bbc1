/*
 * Forwards client requests to an installed function and applies modification orders pushed by the
 * server to the tables of the current base. A pushed order goes through AppliquerOrdreModif: its
 * head is decoded, its size checked, its table looked up through the application object, and the
 * outcome returned in a TResultatOrdreModif. The application object registers itself in
 * gApplication when constructed, and the free functions find the bases through that pointer.
 * Orders are applied once the base-read flag is set, so the loader must set it before orders can
 * take effect.
 */
#include "dataclient/ApplicationNetlib.h"

#include "dataclient/NetBase.h"
#include "dataclient/NetFichier.h"
#include "datastore/Verification.h"
#include "messaging/TraceSimple.h"
#include "runtime/Octets.h"
#include "runtime/Resultat.h"
#include "runtime/SysUtils.h"

#include <cstring>

namespace {

TypeRequeteSynchrone gRequete;
TApplicationNetlib* gApplication = nullptr;

} // namespace

void DefinirClientRequetes(TypeRequeteSynchrone requete) { gRequete = std::move(requete); }
bool ClientRequetesDefini() { return static_cast<bool>(gRequete); }

// Without an installed function the result is false, the same value as a failed request;
// ClientRequetesDefini tells the two cases apart.
bool EnvoyerRequeteAuServeur(uint32_t requete, uint32_t valeur, uint32_t taille, const void* parametre,
                             bool afficherAttente, void* reponse, uint32_t tailleReponse)
{
    if (!gRequete)
        return false;
    return gRequete(requete, valeur, taille, parametre, afficherAttente, reponse, tailleReponse);
}


void DefinirBaseChargee(bool chargee) { BaseLue() = chargee; }
bool BaseEstChargee() { return BaseLue(); }

int32_t& IndiceBaseCourante()
{
    static int32_t indice = 0;
    return indice;
}

// The local static is built on the first call, so a hook can be installed even during static
// initialisation of another unit. Callers assign through the returned reference, and a new hook
// replaces the previous one.
std::function<void()>& CrochetApresOrdreModif()
{
    static std::function<void()> crochet;
    return crochet;
}

std::function<void()>& CrochetAvantOrdreModif()
{
    static std::function<void()> crochet;
    return crochet;
}

std::string TResultatOrdreModif::Texte() const
{
    std::string raison;
    switch (Resultat) {
    case TypeResultatOrdre::Applique: return "Ordre de modification appliqu\xE9";
    // The literal is split after \xE9 because the following e is also a hexadecimal digit and
    // would be read as part of the escape.
    case TypeResultatOrdre::BaseNonChargee: return "Ordre de modification ignor\xE9 : aucune base charg\xE9" "e";
    case TypeResultatOrdre::TailleInvalide:
        raison = Format("taille %d hors de %d..%d", {static_cast<int64_t>(Taille), static_cast<int64_t>(TailleMinOrdreModif),
                                                     static_cast<int64_t>(TailleMaxOrdreModif)});
        break;
    case TypeResultatOrdre::TableInconnue: raison = "table inconnue"; break;
    case TypeResultatOrdre::ErreurTable:
        raison = Erreur.Echec() ? Erreur.Texte() : std::string("erreur de la table");
        break;
    }
    // An order shorter than its head has no decoded table or identifier, so the text gives the
    // reason alone instead of misleading zeros.
    if (Taille < TailleMinOrdreModif)
        return "Ordre de modification refus\xE9 : " + raison;
    // The name is known only after the table lookup succeeds, so a size or unknown-table refusal
    // shows the bare number: "12" rather than "12 (name)".
    const std::string table = NomTable.empty() ? Format("%d", {NumeroTable}) : Format("%d (%s)", {NumeroTable, NomTable});
    return Format("Ordre de modification refus\xE9 : table %s, genre %d, identifiant %d : %s",
                  {table, static_cast<int>(Genre), Identifiant, raison});
}

namespace {

// Sets the outcome before building the text, since Texte chooses its wording from Resultat.
TResultatOrdreModif refuser(TResultatOrdreModif r, TypeResultatOrdre resultat)
{
    r.Resultat = resultat;
    TraceReseau().Tracer(r.Texte(), 1);
    return r;
}

} // namespace

TResultatOrdreModif AppliquerOrdreModif(const void* parametre, uint32_t taille)
{
    TResultatOrdreModif r;
    // A null payload counts as size 0 whatever the caller passed, which leads to the short form of
    // the refusal text.
    r.Taille = parametre ? taille : 0;
    // Orders arriving before the base is loaded are not refusals: they return without a trace, and
    // Refuse() is false for them.
    if (!BaseLue()) {
        r.Resultat = TypeResultatOrdre::BaseNonChargee;
        return r;
    }
    const auto* octets = static_cast<const uint8_t*>(parametre);
    // The head is decoded before the upper size check, so the refusal of an oversized order still
    // names its table and identifier.
    if (octets && taille >= TailleMinOrdreModif) {
        r.Genre = octets[0];
        r.NumeroTable = LireI32(octets + 1);
        r.Identifiant = LireI32(octets + 5);
    }
    if (!octets || taille < TailleMinOrdreModif || taille > TailleMaxOrdreModif)
        return refuser(std::move(r), TypeResultatOrdre::TailleInvalide);
    auto m = std::make_unique<TypeEnregistrementModif>();
    m->Genre = r.Genre;
    m->NumeroTable = r.NumeroTable;
    m->Identifiant = r.Identifiant;
    // The size check above keeps this copy between 0 and 2048 bytes: an order of 9 bytes copies
    // nothing, one of 2057 copies 2048.
    std::memcpy(m->Donnees, octets + 9, taille - 9);
    TNetBase* base = BaseReseauCourante();
    TCustomNetTable* table = base ? base->TableParNumero(m->NumeroTable) : nullptr;
    if (!table)
        return refuser(std::move(r), TypeResultatOrdre::TableInconnue);
    r.NomTable = table->Nom();
    if (CrochetAvantOrdreModif())
        CrochetAvantOrdreModif()();
    r.Erreur = table->TraiterModification(*m);
    // This hook runs before the table's answer is examined, so it is also called when the table
    // reported an error.
    if (CrochetApresOrdreModif())
        CrochetApresOrdreModif()();
    if (r.Erreur.Echec())
        return refuser(std::move(r), TypeResultatOrdre::ErreurTable);
    return r;
}

// ---------------------------------------------------------------------------

QZ_DEFINIR_CLASSE_ABSTRAITE(TApplicationDBOstral, TApplicationOstral)
QZ_DEFINIR_CLASSE_ABSTRAITE(TApplicationNetlib, TApplicationDBOstral)

TApplicationDBOstral::TApplicationDBOstral()
{
    TSingletonVerifiables::AbonnerErreurs(this);
}

TApplicationDBOstral::~TApplicationDBOstral()
{
    TSingletonVerifiables::DesabonnerErreurs(this);
}

// A verification error is consumed here and does not reach the inherited handler. The cast yields
// null when the parameter is not a TResultat, so overrides of AfficherErreurBase must accept a
// null error.
bool TApplicationDBOstral::TraiterEvent(TObject* emetteur, TypeEventId event, TObject* parametre)
{
    if (event == EventErreursVerification && event != 0) {
        AfficherErreurBase(emetteur, dynamic_cast<TResultat*>(parametre));
        return true;
    }
    return TApplicationOstral::TraiterEvent(emetteur, event, parametre);
}

TApplicationNetlib::TApplicationNetlib() { gApplication = this; }

// The bases are freed while gApplication still points here, so GetApplicationNetlib keeps
// answering during their destruction. The pointer is cleared only if a later instance has not
// replaced it.
TApplicationNetlib::~TApplicationNetlib()
{
    LibererBases();
    if (gApplication == this)
        gApplication = nullptr;
}

void TApplicationNetlib::Initialize()
{
    TApplicationDBOstral::Initialize();
}

void TApplicationNetlib::LibererBases()
{
    // Resetting the entries one by one fixes the destruction order by index, which clearing the
    // vector alone would not guarantee.
    for (auto& b : bases_)
        b.reset();
    bases_.clear();
}

void TApplicationNetlib::Finalize()
{
    // A nested finalisation, at depth 2 or more, leaves the bases alive for the outer levels.
    if (ProfondeurInitialisation() <= 1)
        LibererBases();
    TApplicationDBOstral::Finalize();
}

// Grows the vector up to the requested index: asking for index 2 on an empty vector makes three
// entries, creates the last and leaves 0 and 1 null. NombreBases therefore counts empty slots too,
// and BaseExiste is the test that creates nothing.
TNetBase* TApplicationNetlib::NetBase(int32_t index)
{
    if (index < 0)
        return nullptr;
    if (bases_.size() < static_cast<size_t>(index) + 1)
        bases_.resize(static_cast<size_t>(index) + 1);
    auto& b = bases_[static_cast<size_t>(index)];
    if (!b)
        b = CreerBase();
    return b.get();
}

bool TApplicationNetlib::BaseExiste(int32_t index) const
{
    return index >= 0 && static_cast<size_t>(index) < bases_.size() && bases_[static_cast<size_t>(index)];
}

TApplicationNetlib* GetApplicationNetlib() { return gApplication; }

TNetBase* BaseReseauParIndex(int32_t index)
{
    return gApplication ? gApplication->NetBase(index) : nullptr;
}

bool BaseExiste(int32_t index) { return gApplication && gApplication->BaseExiste(index); }

TNetBase* BaseReseauCourante() { return BaseReseauParIndex(IndiceBaseCourante()); }
