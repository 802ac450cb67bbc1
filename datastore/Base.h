// Bases of the object database: a named set of tables, at most one table per
// article class. The base holds no list of its own: every table registers
// itself with its base at the referentiel (datastore/Referentiel.h), through
// which the base finds, counts, walks, copies and frees its tables. The base
// owns the tables made by CreerTable and structure copies: destroying the
// base frees them.
//
// The XML export (EcrireXML) writes, into a document the caller supplies:
//   mode 0  <referentiel><noeud classe=..><champ nom=.. type=../>..</noeud>
//   mode 1  <base classe=..><table classe=..><index nom=.. unicite=..>
//             <champ nom=.. type=.. sens=.. mode=../></index></table></base>
//   mode 2  <base classe=..><table classe=..><article numero=..>
//             <champ nom=..>text</champ></article></table></base>
// Article numbers are 1-based; texts are converted from Windows-1252 to
// UTF-8. TReferentiel::ExporterXML(parent, 1|2|4, base) writes the
// "referentiel", "schema" and "data" sections.
//
// Main thread only.
#pragma once

#include "datastore/TypesBase.h"
#include "runtime/Serialisation.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace pugi {
class xml_node;
}

class TCustomTable;
class TTable;

class TBase : public TCustomSerializable {
    QZ_CLASSE(TBase)
    explicit TBase(const std::string& nom = {}, bool option = false);
    explicit TBase(TVierge v) : TCustomSerializable(v) {}
    // Frees every table of the base.
    ~TBase() override;

    const std::string& Nom() const { return nom_; }
    void SetNom(const std::string& n) { nom_ = n; }
    bool Option() const { return option_; }
    TypeEtat Etat() const { return etat_; }

    // A new TTable of the class in this base (with "Index0" and the class's
    // indexes); the base owns it. When the base already has a table of that
    // class, the new table is not registered, the base does not see it and
    // the caller must free it.
    virtual TTable* CreerTable(const TClasse* classeArticle);
    // The base's tables of the class and its subclasses, referentiel order.
    std::vector<TCustomTable*> Tables(const TClasse* classeArticle);
    // The one table Tables finds, nullptr when none or several.
    TCustomTable* Table(const TClasse* classeArticle);
    int32_t NombreTables();
    bool ParcourirTables(const std::function<bool(TCustomTable*)>& visiteur);
    void CreerArticlesParDefaut();
    // Copies name and option; unless `garderTables`, replaces the tables by
    // structural copies of the source's.
    void Assigner(TBase& source, bool garderTables);

    // The name (string), then the option (Boolean); nothing about tables.
    void Serialiser(IFormatter& f, const TCustomFormatSerialisation* fmt) override;
    void Deserialiser(IFormatter& f, const TCustomFormatSerialisation* fmt) override;

    // "%s contenant %d tables(s)" when the trace is on.
    std::string TexteTrace();
    bool TraceActive() const { return traceActive_; }
    void SetTraceActive(bool b) { traceActive_ = b; }

    // Mode 0: the referentiel section under `parent` (returns parent);
    // otherwise a "base" element with the tables in that mode.
    pugi::xml_node EcrireXML(pugi::xml_node parent, uint8_t mode);

    // Used by the referentiel: a structure copy made for this base, and the
    // freeing of one of its tables.
    void AdopterTable(TTable*) {}
    void LibererTable(TCustomTable* table);

private:
    std::string nom_;
    bool option_ = false;
    TypeEtat etat_ = EI_Valide;
    bool traceActive_ = true;
};

void InitialiserBases();

// Module initialisation of the whole object database, once, after the
// runtime's (results, errors, parameters, published properties, services):
// the column classes and the table events, TArticle, TBase and
// TTableauIndices by name, the collectables service (frees the article
// objects at each idle pass) and the verification service (inactive).
void InitialiserBaseDeDonnees();
