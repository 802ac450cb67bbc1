#include "dataclient/ApplicationNetlib.h"

#include "dataclient/NetBase.h"
#include "dataclient/NetFichier.h"
#include "datastore/Verification.h"
#include "messaging/TraceSimple.h"
#include "runtime/Octets.h"
#include "runtime/Resultat.h"

#include <cstring>

namespace {

TypeRequeteSynchrone gRequete;
TApplicationNetlib* gApplication = nullptr;

} // namespace

void DefinirClientRequetes(TypeRequeteSynchrone requete) { gRequete = std::move(requete); }
bool ClientRequetesDefini() { return static_cast<bool>(gRequete); }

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

std::function<void()>& CrochetApresOrdreModif()
{
    static std::function<void()> crochet;
    return crochet;
}

TypeResultatOrdre AppliquerOrdreModif(const void* parametre, uint32_t taille)
{
    if (!BaseLue())
        return TypeResultatOrdre::BaseNonChargee;
    if (!parametre || taille < TailleMinOrdreModif || taille > TailleMaxOrdreModif) {
        TraceReseau().TracerFormat("Ordre de modification refus\xE9 : taille %d", {static_cast<int64_t>(taille)}, 1);
        return TypeResultatOrdre::TailleInvalide;
    }
    auto m = std::make_unique<TypeEnregistrementModif>();
    const auto* octets = static_cast<const uint8_t*>(parametre);
    m->Genre = octets[0];
    m->NumeroTable = LireI32(octets + 1);
    m->Identifiant = LireI32(octets + 5);
    std::memcpy(m->Donnees, octets + 9, taille - 9);
    TNetBase* base = BaseReseauCourante();
    TCustomNetTable* table = base ? base->TableParNumero(m->NumeroTable) : nullptr;
    if (!table) {
        TraceReseau().TracerFormat("Ordre de modification refus\xE9 : table %d inconnue", {m->NumeroTable}, 1);
        return TypeResultatOrdre::TableInconnue;
    }
    TErreur* e = table->TraiterModification(*m);
    const bool echec = e != nullptr;
    delete e;
    if (CrochetApresOrdreModif())
        CrochetApresOrdreModif()();
    return echec ? TypeResultatOrdre::ErreurTable : TypeResultatOrdre::Applique;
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

bool TApplicationDBOstral::TraiterEvent(TObject* emetteur, TypeEventId event, TObject* parametre)
{
    if (event == EventErreursVerification && event != 0) {
        AfficherErreurBase(emetteur, dynamic_cast<TResultat*>(parametre));
        return true;
    }
    return TApplicationOstral::TraiterEvent(emetteur, event, parametre);
}

TApplicationNetlib::TApplicationNetlib() { gApplication = this; }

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
    for (auto& b : bases_)
        b.reset();
    bases_.clear();
}

void TApplicationNetlib::Finalize()
{
    if (ProfondeurInitialisation() <= 1)
        LibererBases();
    TApplicationDBOstral::Finalize();
}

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
