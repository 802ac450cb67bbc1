// Stand-in for the published-parameter list in the messaging tests: string
// and integer parameters built from the declared properties. Without a
// format it writes a count and (name, text) pairs; with a format it writes
// the parameter records of an order's request (every parameter travels in
// the request: name, attribute 0, temporary flag 0, value), and nothing in
// the reply.
#pragma once

#include "messaging/ObjetReseau.h"
#include "runtime/ClasseFinalisable.h"
#include "runtime/Erreur.h"
#include "runtime/GestionnaireNomsDeClasse.h"
#include "runtime/InfoTypes.h"
#include "runtime/RamasseMiettes.h"
#include "runtime/Serialisable.h"

#include <string>
#include <utility>
#include <vector>

namespace qztest {

class TListeEssai : public TCustomSerializable, public IParametresPublies {
    QZ_CLASSE(TListeEssai)
    explicit TListeEssai(const TClasse* classe)
    {
        // A parameter's index is the position of its property in this walk. Types other than
        // tkInteger are kept as text.
        for (const auto& p : TInfoTypes::ProprietesPubliees(classe))
            valeurs.push_back({p.Nom, p.Type == tkInteger, std::string(), 0});
    }
    explicit TListeEssai(TVierge v) : TCustomSerializable(v) {}

    // Both value fields exist side by side. entier decides which one travels in a request, but the
    // integer and string accessors do not look at it: each reads or writes its own field.
    struct Valeur {
        std::string nom;
        bool entier = false;
        std::string texte;
        int32_t nombre = 0;
    };

    int32_t NombreParametres() override { return static_cast<int32_t>(valeurs.size()); }
    Valeur& at(int32_t i)
    {
        // The sign is tested before the cast, since a negative index turned into size_t would
        // become a huge position.
        if (i < 0 || i >= NombreParametres())
            throw EListError("hors limites");
        return valeurs[static_cast<size_t>(i)];
    }
    // Just integers and strings are supported; the accessors of the other types throw whatever the
    // index.
    uint32_t GetParametreCardinal(int32_t) override { throw EInvalidCast("type"); }
    void SetParametreCardinal(int32_t, uint32_t) override { throw EInvalidCast("type"); }
    int32_t GetParametreInteger(int32_t i) override { return at(i).nombre; }
    void SetParametreInteger(int32_t i, int32_t v) override { at(i).nombre = v; }
    bool GetParametreBooleen(int32_t) override { throw EInvalidCast("type"); }
    void SetParametreBooleen(int32_t, bool) override { throw EInvalidCast("type"); }
    std::string GetParametreChaine(int32_t i) override { return at(i).texte; }
    void SetParametreChaine(int32_t i, const std::string& v) override { at(i).texte = v; }
    TDateTime GetParametreTDateTime(int32_t) override { throw EInvalidCast("type"); }
    void SetParametreTDateTime(int32_t, TDateTime) override { throw EInvalidCast("type"); }
    TObject* GetParametreObjet(int32_t) override { throw EInvalidCast("type"); }
    void SetParametreObjet(int32_t, TObject*) override { throw EInvalidCast("type"); }
    std::string TracerParametres(bool, TCustomTraceur&) override { return {}; }

    void Serialiser(IFormatter& f, const TCustomFormatSerialisation* fmt) override
    {
        if (fmt) {
            // Formats are compared by address, which works because Instance() hands out a shared
            // object. A reply, or another format, writes nothing here.
            if (fmt != TFSModeRequete::Instance())
                return;
            // No count precedes the records, so the reader must already hold the same parameters
            // in the same order. The sequence of name, attribute, flag and value must match
            // Deserialiser field by field.
            for (auto& v : valeurs) {
                f.EcrireChaine(v.nom);
                f.EcrireInteger(0);
                f.EcrireBooleen(false);
                if (v.entier)
                    f.EcrireInteger(v.nombre);
                else
                    f.EcrireChaine(v.texte);
            }
            return;
        }
        // In this form just the names and texts are stored; nombre and entier are not part of it.
        f.EcrireInteger(NombreParametres());
        for (auto& v : valeurs) {
            f.EcrireChaine(v.nom);
            f.EcrireChaine(v.texte);
        }
    }
    void Deserialiser(IFormatter& f, const TCustomFormatSerialisation* fmt) override
    {
        if (fmt) {
            if (fmt != TFSModeRequete::Instance())
                return;
            // The loop runs over the entries already present, as built from the class. An empty
            // list therefore reads nothing, and entier, set at construction, tells how to read the
            // value.
            for (auto& v : valeurs) {
                int32_t attribut = 0;
                bool temporaire = false;
                f.LireChaine(v.nom);
                f.LireInteger(attribut);
                f.LireBooleen(temporaire);
                if (v.entier)
                    f.LireInteger(v.nombre);
                else
                    f.LireChaine(v.texte);
            }
            return;
        }
        int32_t n = 0;
        f.LireInteger(n);
        // The count comes from the stream, so it is checked before the resize: a negative one cast
        // to size_t would ask for an enormous vector.
        VerifierNombreLu(f, n, 8);
        // Entries that were already there keep their entier and nombre; added ones start as text
        // with 0.
        valeurs.resize(static_cast<size_t>(n));
        for (auto& v : valeurs) {
            f.LireChaine(v.nom);
            f.LireChaine(v.texte);
        }
    }
    std::vector<Valeur> valeurs;
};

// Sets up the runtime pieces the messaging objects need; undone by Finir.
inline void InitialiserObjetsEssai()
{
    // Finalising first clears what an earlier test may have left registered, so set-up starts from
    // the same state each time.
    TClasseFinalisable::FinaliserClasses();
    InitialiserSerialisation();
    InitialiserResultat();
    InitialiserErreur();
    InitialiserObjetReseau();
    TGestionnaireNomsDeClasse::EnregistrerClasse(TListeEssai::Classe());
    // The factory replaces the usual published-parameter list, so objects that ask for one receive
    // a TListeEssai built from their class. The lambda captures nothing, and the list it creates
    // belongs to the caller.
    InstallerFabriqueParametresPublies([](const TClasse* c) -> TObject* { return new TListeEssai(c); });
}

inline void FinirObjetsEssai()
{
    TClasseFinalisable::FinaliserClasses();
    // The factory setting outlives a single test, so it is cleared explicitly after the final
    // pass.
    InstallerFabriqueParametresPublies(nullptr);
}

} // namespace qztest
