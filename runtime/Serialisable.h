// TSerializable: the base of objects whose data are their published
// properties (results and errors, network orders). The values live in a
// published-parameter list (one typed parameter per published property,
// built from the class's declarations in runtime/InfoTypes.h), which the
// object writes and reads as a whole. The object can be handed to the
// collector of temporary objects and traced.
//
// Stream form, after the object's own framing: 1 byte (the temporary flag),
// then the list, framed (docs/formats/formatter.md).
#pragma once

#include "runtime/Serialisation.h"
#include "runtime/SysUtils.h"
#include "runtime/Trace.h"

#include <cstdint>
#include <memory>
#include <string>

// Objects that can be handed to the collector of temporary objects
// (runtime/RamasseMiettes.h) and taken back.
class ITemporaire {
public:
    virtual void RendreTemporaire() = 0;
    virtual void RendrePermanent() = 0;
    // Whether the collector holds the object now.
    virtual bool EstTemporaire() = 0;

protected:
    ~ITemporaire() = default;
};

// What a TSerializable needs of its published-parameter list. The list
// (TListeParametresPublies) implements it; positions are 0-based, an
// out-of-range position raises EListError and a parameter of another type
// EInvalidCast.
class IParametresPublies {
public:
    virtual int32_t NombreParametres() = 0;
    virtual uint32_t GetParametreCardinal(int32_t position) = 0;
    virtual void SetParametreCardinal(int32_t position, uint32_t valeur) = 0;
    virtual int32_t GetParametreInteger(int32_t position) = 0;
    virtual void SetParametreInteger(int32_t position, int32_t valeur) = 0;
    virtual bool GetParametreBooleen(int32_t position) = 0;
    virtual void SetParametreBooleen(int32_t position, bool valeur) = 0;
    virtual std::string GetParametreChaine(int32_t position) = 0;
    virtual void SetParametreChaine(int32_t position, const std::string& valeur) = 0;
    virtual TDateTime GetParametreTDateTime(int32_t position) = 0;
    virtual void SetParametreTDateTime(int32_t position, TDateTime valeur) = 0;
    // Object parameters: the object is not owned by the list.
    virtual TObject* GetParametreObjet(int32_t position) = 0;
    virtual void SetParametreObjet(int32_t position, TObject* valeur) = 0;
    // The traces of the parameters, in list order.
    virtual std::string TracerParametres(bool option, TCustomTraceur& traceur) = 0;

protected:
    ~IParametresPublies() = default;
};

// The maker of the published-parameter list of a class (a new object that
// implements IParametresPublies, owned by the caller), installed by the
// published-properties unit at start-up.
using TFabriqueParametresPublies = TObject* (*)(const TClasse* classe);
void InstallerFabriqueParametresPublies(TFabriqueParametresPublies fabrique);
TFabriqueParametresPublies FabriqueParametresPublies();

class TSerializable : public TCustomSerializable, public ITemporaire, public ITracable {
    QZ_CLASSE(TSerializable)
    // A temporary object goes to the collector of the calling thread at once.
    explicit TSerializable(bool temporaire = false, TObject* controleur = nullptr);
    explicit TSerializable(TVierge v);
    ~TSerializable() override;

    void RendreTemporaire() override;
    void RendrePermanent() override;
    bool EstTemporaire() override;

    // The published-parameter list (owned), made on first use for the
    // object's class by CreerParametresPublies; read from the stream for an
    // object read back. nullptr when no list can be made.
    TObject* Publies();
    IParametresPublies& Parametres(); // EListError when there is no list

    // Makes the list of a class: by default the installed maker's.
    virtual TObject* CreerParametresPublies(const TClasse* classe) const;

    uint32_t GetParametreCardinal(int32_t index) { return Parametres().GetParametreCardinal(index); }
    void SetParametreCardinal(int32_t index, uint32_t v) { Parametres().SetParametreCardinal(index, v); }
    int32_t GetParametreInteger(int32_t index) { return Parametres().GetParametreInteger(index); }
    void SetParametreInteger(int32_t index, int32_t v) { Parametres().SetParametreInteger(index, v); }
    bool GetParametreBooleen(int32_t index) { return Parametres().GetParametreBooleen(index); }
    void SetParametreBooleen(int32_t index, bool v) { Parametres().SetParametreBooleen(index, v); }
    std::string GetParametreChaine(int32_t index) { return Parametres().GetParametreChaine(index); }
    void SetParametreChaine(int32_t index, const std::string& v) { Parametres().SetParametreChaine(index, v); }
    TDateTime GetParametreTDateTime(int32_t index) { return Parametres().GetParametreTDateTime(index); }
    void SetParametreTDateTime(int32_t index, TDateTime v) { Parametres().SetParametreTDateTime(index, v); }
    TObject* GetParametreObjet(int32_t index) { return Parametres().GetParametreObjet(index); }
    void SetParametreObjet(int32_t index, TObject* v) { Parametres().SetParametreObjet(index, v); }

    // The temporary flag, then the list framed (with fmt, which decides
    // what part of the list goes). Reading a flag set makes the object
    // temporary on the reading thread; a list of another class raises
    // EInvalidCast.
    void Serialiser(IFormatter& f, const TCustomFormatSerialisation* fmt) override;
    void Deserialiser(IFormatter& f, const TCustomFormatSerialisation* fmt) override;

    bool GetTraceActive() override;
    void SetTraceActive(bool active) override;
    std::string TracerAttributs(TCustomTraceur& traceur) override { return {}; }
    // The traces of the published parameters, in list order.
    std::string TracerContenu(bool option, TCustomTraceur& traceur) override;
    std::string Tracer(bool option, TCustomTraceur* traceur) override;
    std::string TexteTrace() override;

protected:
    // For constructors that set published values: the list is made at once
    // for `classe`, the class being constructed (a base constructor cannot
    // know the final class otherwise).
    TSerializable(bool temporaire, TObject* controleur, const TClasse* classe);

private:
    std::unique_ptr<TCustomTracable> trace_;
    bool temporaire_ = false;
    TObject* publies_ = nullptr;
};
