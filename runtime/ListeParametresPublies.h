// Published parameters: a property description that holds the property's
// value in a typed parameter, and the list of them that every TSerializable
// owns (its published properties are read and written through it).
//
// Stream form of a TSerializable with an Integer property "Ident" = 7, after
// its temporary flag: the framed TListeParametresPublies (the array part
// whose elements are framed TParametrePublie: owner class name, "Ident",
// "INTEGER", 01 00 00 00, then the framed TParametreInteger), then the names
// of the described class and of "TParametrePublie".
#pragma once

#include "runtime/CustomParametre.h"
#include "runtime/ProprietePubliee.h"

#include <memory>

class TParametrePublie : public TProprietePubliee {
    QZ_CLASSE(TParametrePublie)
    TParametrePublie();
    explicit TParametrePublie(TVierge v);
    ~TParametrePublie() override;

    // Owned; nullptr only for an item read without one.
    TCustomParametre* Parametre() const { return parametre_.get(); }

    void Serialiser(IFormatter& f, const TCustomFormatSerialisation* fmt) override;
    // The framed parameter must be a TCustomParametre (EInvalidCast).
    void Deserialiser(IFormatter& f, const TCustomFormatSerialisation* fmt) override;
    std::string TracerAttributs(TCustomTraceur& traceur) override;

protected:
    // Makes the parameter of the class registered for NomDuType; a type
    // with no parameter class raises EInvalidOperation.
    void Initialiser(const TClasse* proprietaire, const std::string& libelle, const std::string& nomDuType,
                     TTypeKind type, const TClasse* classe, bool stocke) override;

private:
    std::unique_ptr<TCustomParametre> parametre_;
};

// Owns its items (each item owns its parameter).
class TListeParametresPublies : public TListeProprietesPubliees, public IParametresPublies {
    QZ_CLASSE(TListeParametresPublies)
    TListeParametresPublies(const TClasse* classe, const TClasse* classeElement = nullptr);
    explicit TListeParametresPublies(TVierge v) : TListeProprietesPubliees(v) {}
    ~TListeParametresPublies() override;

    // The parameter at a logical position (EListError out of range).
    TCustomParametre* Parametre(int32_t position);

    // After reading, every element must be a TParametrePublie with its
    // parameter (EReadError otherwise).
    void Deserialiser(IFormatter& f, const TCustomFormatSerialisation* fmt) override;

    int32_t NombreParametres() override { return GetNombreElements(); }
    uint32_t GetParametreCardinal(int32_t position) override;
    void SetParametreCardinal(int32_t position, uint32_t valeur) override;
    int32_t GetParametreInteger(int32_t position) override;
    void SetParametreInteger(int32_t position, int32_t valeur) override;
    bool GetParametreBooleen(int32_t position) override;
    void SetParametreBooleen(int32_t position, bool valeur) override;
    std::string GetParametreChaine(int32_t position) override;
    void SetParametreChaine(int32_t position, const std::string& valeur) override;
    TDateTime GetParametreTDateTime(int32_t position) override;
    void SetParametreTDateTime(int32_t position, TDateTime valeur) override;
    TObject* GetParametreObjet(int32_t position) override;
    void SetParametreObjet(int32_t position, TObject* valeur) override;
    std::string TracerParametres(bool option, TCustomTraceur& traceur) override;

private:
    template <class P>
    P& parametreDe(int32_t position);
    void libererItems();
};

// Registers the four classes by name and installs the list as the maker of
// every TSerializable's published parameters.
void InitialiserParametresPublies();
