#include "Support.h"

#include "dataclient/SupTraitement.h"
#include "runtime/GestionnaireNomsDeClasse.h"
#include "runtime/CustomParametre.h"
#include "runtime/InfoTypes.h"
#include "runtime/Serialisation.h"

#include <variant>
#include <vector>

namespace {

class TListeEssaiNb : public TCustomSerializable, public IParametresPublies {
    QZ_CLASSE(TListeEssaiNb)
    explicit TListeEssaiNb(const TClasse* classe)
    {
        for (const auto& p : TInfoTypes::ProprietesPubliees(classe))
            valeurs.emplace_back(p.Nom, std::string());
    }
    explicit TListeEssaiNb(TVierge v) : TCustomSerializable(v) {}
    int32_t NombreParametres() override { return static_cast<int32_t>(valeurs.size()); }
    std::string& at(int32_t i)
    {
        if (i < 0 || i >= NombreParametres())
            throw EListError("hors limites");
        return valeurs[static_cast<size_t>(i)].second;
    }
    uint32_t GetParametreCardinal(int32_t) override { throw EInvalidCast("type"); }
    void SetParametreCardinal(int32_t, uint32_t) override { throw EInvalidCast("type"); }
    int32_t GetParametreInteger(int32_t) override { throw EInvalidCast("type"); }
    void SetParametreInteger(int32_t, int32_t) override { throw EInvalidCast("type"); }
    bool GetParametreBooleen(int32_t) override { throw EInvalidCast("type"); }
    void SetParametreBooleen(int32_t, bool) override { throw EInvalidCast("type"); }
    std::string GetParametreChaine(int32_t i) override { return at(i); }
    void SetParametreChaine(int32_t i, const std::string& v) override { at(i) = v; }
    TDateTime GetParametreTDateTime(int32_t) override { throw EInvalidCast("type"); }
    void SetParametreTDateTime(int32_t, TDateTime) override { throw EInvalidCast("type"); }
    TObject* GetParametreObjet(int32_t) override { throw EInvalidCast("type"); }
    void SetParametreObjet(int32_t, TObject*) override { throw EInvalidCast("type"); }
    std::string TracerParametres(bool, TCustomTraceur&) override { return {}; }
    std::vector<std::pair<std::string, std::string>> valeurs;
};
QZ_DEFINIR_CLASSE(TListeEssaiNb, TCustomSerializable)

} // namespace

namespace nbtest {

const TClasseNetFormatter ClasseControleEssai{
    "TControleEssai", [](uint16_t, const std::string& ext) { return SameText(ext, ".SMP"); },
    [](TNetFichier& f) { return dynamic_cast<TNetControleBase*>(&f) != nullptr; },
    [](TNetFichier& f) -> std::unique_ptr<TNetFormatter> { return std::make_unique<TNetFormatter>(f); }};

void Environnement::SetUp()
{
    TClasseFinalisable::FinaliserClasses();
    InitialiserSerialisation();
    InitialiserResultat();
    InitialiserErreur();
    InitialiserParametres();
    InstallerFabriqueParametresPublies([](const TClasse* c) -> TObject* { return new TListeEssaiNb(c); });
    InitialiserNetBase();
    TGestionnaireListeClasses::Enregistrer(&ClasseControleEssai);
    ArretLectureReseau() = false;
}

void Environnement::TearDown()
{
    while (ProfondeurTraitements() > 0)
        DepilerTraitement();
    ArretLectureReseau() = false;
    BaseLue() = false;
    TGestionnaireListeClasses::Vider();
    TClasseFinalisable::FinaliserClasses();
    InstallerFabriqueParametresPublies(nullptr);
}

std::string Arbre(TResultat* r)
{
    if (!r)
        return "nil";
    std::string s = r->GetTexte();
    if (r->NombreFils() > 0) {
        s += "[";
        for (int32_t i = 0; i < r->NombreFils(); ++i)
            s += (i ? "|" : "") + Arbre(dynamic_cast<TResultat*>(r->FilsNumero(i)));
        s += "]";
    }
    return s;
}

void Liberer(TResultat* r) { delete r; }

} // namespace nbtest
