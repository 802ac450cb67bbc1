// The families of SOAP operations over one entity of the timetable (the
// articles of one Xi table that a port's keys designate), written once for
// every service: validity, filters, count, enumeration, getters over arrays
// of keys, setters, array changes, deletions, exact searches, sorts by an
// index, restriction to a flag, relations between two articles.
//
// A key is an article's record number in its table. Validating a key makes
// the article the table's current record; the routines below rely on it and
// call their callbacks with the article current. Refusals are raised as
// ERemotableException (they become SOAP faults). Main thread only.
#pragma once

#include "datastore/Xi.h"
#include "runtime/EnsembleTrie.h"
#include "runtime/SysUtils.h"
#include "webservice/CadreOperations.h"

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

class EntiteSvcW {
public:
    // `table`: the variable holding the entity's table (read at each call,
    // so a reloaded base is followed). `valide`: the service's key rule
    // (Cle{Entite}Valide), which must leave the article current when it
    // answers true. `initialiserInvalides` (Initialiser{Entites}Invalides)
    // fills a composite with the service's three invalid-key templates.
    using InitialiseurComposite = std::function<void(TypeChaineComposee&)>;
    EntiteSvcW(TypeHandleXi* table, std::function<bool(uint32_t)> valide, InitialiseurComposite initialiserInvalides);

    TypeHandleXi Table() const { return *table_; }

    // Family 1: the key designates a valid article (made current). Never raises.
    bool CleValide(uint32_t cle) const;
    // The invalid-key refusal for one key unless it is valid; on return the
    // article is current.
    void VerifierCle(uint32_t cle) const;
    // A composite message initialised with the entity's invalid-key templates.
    TypeChaineComposee CompositeInvalides() const;

    // Family 2: the keys that are (are not) valid, in input order, duplicates kept.
    std::vector<uint32_t> Filtrer(const std::vector<uint32_t>& cles, bool valides) const;

    // The records a walk looks at instead of the whole table, in
    // record-number order (an index's range: see NumerosParIndexSvcW).
    using Candidats = std::function<std::vector<uint32_t>()>;

    // Families 3 and 4: the live records, in record-number order, that
    // `retenir` accepts (called with the record current; none: every record)
    // among the `candidats` (none: the whole table). The table's position is
    // restored afterwards.
    uint32_t Compter(const std::function<bool()>& retenir = {}, const Candidats& candidats = {}) const;
    std::vector<uint32_t> Enumerer(const std::function<bool()>& retenir = {}, const Candidats& candidats = {}) const;

    // Family 6: one value per key, in input order, read by `lire` with the
    // article current; every invalid key goes to one composite refusal.
    template <class T>
    std::vector<T> Lire(const std::vector<uint32_t>& cles, const std::function<T()>& lire) const
    {
        std::vector<T> valeurs;
        valeurs.reserve(cles.size());
        TypeChaineComposee invalides = CompositeInvalides();
        for (uint32_t cle : cles) {
            if (CleValide(cle)) {
                if (invalides.Nombre == 0)
                    valeurs.push_back(lire());
            } else
                AjouterAChaineComposee(IntToStr(cle), invalides);
        }
        if (invalides.Nombre > 0)
            LeverChaineComposee(invalides);
        return valeurs;
    }

    // Family 8 (and family 13's changes): `changer` runs at once for each
    // valid key, in input order; afterwards the invalid keys are refused
    // together (the changes made stay made).
    void Changer(const std::vector<uint32_t>& cles, const std::function<void(uint32_t cle)>& changer) const;

    // Family 13: the valid keys whose article `garder` accepts; invalid keys
    // are refused together.
    std::vector<uint32_t> Restreindre(const std::vector<uint32_t>& cles, const std::function<bool()>& garder) const;

    // Family 12: every key validated (composite refusal), then the keys
    // reordered by their position in `index` (duplicates kept).
    std::vector<uint32_t> Trier(const std::vector<uint32_t>& cles, int32_t index) const;

    // Family 7: the article verified; nothing happens when `inchange` says
    // the value is already stored; otherwise `modifier` (the model's
    // change on the current article) runs and its failure is refused with
    // Format(cleEchec, key) + CR LF + the server-error text.
    void Modifier(uint32_t cle, const std::function<bool()>& inchange, const std::function<bool()>& modifier,
                  std::string_view cleEchec) const;

    // Family 10. With `validerAvant`, every key is validated first and any
    // invalid key refuses the whole call before anything is deleted;
    // without, the keys go to the set as given. `supprimer` (the model's
    // list deletion) leaves in the set the keys it could not delete; those,
    // in the set's order, are refused with the composite that
    // `initialiserNonSupprimables` prepares (the NonSupprimable templates).
    void Supprimer(const std::vector<uint32_t>& cles, bool validerAvant,
                   const std::function<void(TypeEnsembleTrie&)>& supprimer,
                   const InitialiseurComposite& initialiserNonSupprimables) const;

    // Family 11: searches `index` for the key the caller has put in the
    // work record; only an equal key succeeds and gives the current
    // record's number; otherwise Format(cleIntrouvable, textes) is raised.
    uint32_t ChercherExact(int32_t index, std::string_view cleIntrouvable,
                           std::initializer_list<FormatArg> textes) const;

private:
    TypeHandleXi* table_;
    std::function<bool(uint32_t)> valide_;
    InitialiseurComposite initialiserInvalides_;
};

// The numbers of the records met in `index` from the first key not below
// the one held in `debut` (a record laid out like the table's), for as long
// as `dans` accepts the record met (its bytes), in record-number order.
// Nothing becomes current.
std::vector<uint32_t> NumerosParIndexSvcW(TypeHandleXi table, int32_t index, const void* debut,
                                          const std::function<bool(const void* enregistrement)>& dans);

// Family 14: both keys verified (each with its entity), then `relier` (the
// model's routine); its failure is refused with Format(cleEchec, key1, key2)
// + CR LF + the server-error text.
void RelierArticles(const EntiteSvcW& entite1, uint32_t cle1, const EntiteSvcW& entite2, uint32_t cle2,
                    const std::function<bool()>& relier, std::string_view cleEchec);
