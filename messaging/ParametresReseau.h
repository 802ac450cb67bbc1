// Published parameters of network orders: each parameter says in which part
// of an order it travels (request, reply, or both) and with which sub-format
// an object value is written; the list writes and reads exactly those
// parameters, one record after the other, with nothing around them
// (docs/formats/network-orders.md). Also the parameter class of properties
// whose value is a network object, and the interface of data connectors.
#pragma once

#include "messaging/ObjetReseau.h"
#include "runtime/ListeParametresPublies.h"

#include <map>

class TParametrePublieReseau : public TParametrePublie,
                               public ISerialisableRequete,
                               public ISerialisableReponse,
                               public ISerialisableContenu {
    QZ_CLASSE(TParametrePublieReseau)
    TParametrePublieReseau();
    explicit TParametrePublieReseau(TVierge v);

    // Whether the parameter travels in that format (nullptr: a plain write),
    // and the sub-format of its object value there (nullptr: plain framing).
    bool Voyage(const TCustomFormatSerialisation* format) const;
    const TCustomFormatSerialisation* SousFormat(const TCustomFormatSerialisation* format) const;
    // Direction 1 request only, 2 reply only, 3 both; other values change
    // nothing.
    void DefinirSens(int sens, const TCustomFormatSerialisation* sousFormat = nullptr);

    // Act only when the parameter travels in `fmt`: the format writes or
    // reads it (which lands in the operations below). Without a format, the
    // plain form of the published parameter.
    void Serialiser(IFormatter& f, const TCustomFormatSerialisation* fmt) override;
    void Deserialiser(IFormatter& f, const TCustomFormatSerialisation* fmt) override;

    // The parameter record (name, attribute, temporary flag, value).
    void EcrireRequete(IFormatter& f) override;
    void LireRequete(IFormatter& f) override;
    void EcrireReponse(IFormatter& f) override;
    void LireReponse(IFormatter& f) override;
    void EcrireIdent(IFormatter&) override {}
    void LireIdent(IFormatter&) override {}
    void EcrireContenuObjet(IFormatter& f) override;
    void LireContenuObjet(IFormatter& f) override;

private:
    // Format class -> sub-format (keys compared by address); nullptr key:
    // the plain write, always present.
    std::map<const TClasse*, const TCustomFormatSerialisation*> sens_;
};

// The parameter list of a network order: items TParametrePublieReseau, every
// one in the request only at creation. With a format, the list's bytes are
// the records of the items that travel in that format, in list order; a
// reader reads as many records as its own list has items in that format.
// Without a format, the list's plain (array) form.
class TListeParametresPubliesReseau : public TListeParametresPublies {
    QZ_CLASSE(TListeParametresPubliesReseau)
    explicit TListeParametresPubliesReseau(const TClasse* classe, const TClasse* classeElement = nullptr);
    explicit TListeParametresPubliesReseau(TVierge v) : TListeParametresPublies(v) {}

    // The item at a position (nullptr out of range).
    TParametrePublieReseau* ParametreReseau(int32_t position) const;

    void Serialiser(IFormatter& f, const TCustomFormatSerialisation* fmt) override;
    void Deserialiser(IFormatter& f, const TCustomFormatSerialisation* fmt) override;
};

// A parameter whose value is a network object (not owned). Written as the
// parameter part, then the value framed in the given format (a reference
// format writes only its identifier). Read back: a live object of that
// identifier through a reference format, else a new object handed to the
// collector of temporary objects.
struct TMethodesParametreObjetReseau {
    using Valeur = TObject*;
    static Valeur Zero() { return nullptr; }
    static Valeur Copier(const Valeur& v) { return v; }
    static void Ecrire(const Valeur& v, IFormatter& f, const TCustomFormatSerialisation* h);
    static void Lire(IFormatter& f, const TCustomFormatSerialisation* h, Valeur& v);
    static std::string Tracer(const Valeur& v, TCustomTraceur& t);
};
extern template class TParametreTemplate<TMethodesParametreObjetReseau>;
class TParametreObjetReseau : public TParametreTemplate<TMethodesParametreObjetReseau> {
    QZ_CLASSE(TParametreObjetReseau)
    using TParametreTemplate<TMethodesParametreObjetReseau>::TParametreTemplate;
};

// Data connectors of network tables: nothing implements it in this program.
class IConnecteurDeDonnee : public IObjetReseau {
protected:
    ~IConnecteurDeDonnee() = default;
};

// Module initialisation (after the runtime's parameters): registers the
// classes by name, TParametreObjetReseau for the type name "TObject", the
// object parameter for "TErreur", "Exception", "TTableauIndices" and
// "TArrayOfNumero", and makes this list the parameter list of every order.
void InitialiserParametresReseau();
