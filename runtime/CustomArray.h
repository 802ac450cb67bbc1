// TCustomArray: the base of every array of the program, whatever its element
// type, so that code can hold an array without knowing what it stores.
//
// The arrays themselves are the instances of TArrayTemplate
// (runtime/ArrayTemplate.h): TArrayOfInteger, TArrayOfString... An array is a
// row of physical slots, each used or empty; the stream form writes the slots
// and their numbers (docs/formats/array-stream.md).
#pragma once

#include "runtime/Objet.h"
#include "runtime/Serialisation.h"

#include <cstdint>

// ClassName() is the name under which the array travels ("TArrayOfInteger").
class TCustomArray : public TObject, public ISerializable {
    QZ_CLASSE(TCustomArray)
    ~TCustomArray() override = default;

    // Number of physical slots, used or empty.
    virtual int32_t GetNombreTotalElements() const = 0;
    // Sets the slot count (rounded up to a whole number of pages, except in
    // fixed arrays); dropped slots are lost without being released.
    virtual void SetNombreTotalElements(int32_t n) = 0;
    // Number of used slots.
    virtual int32_t GetNombreElements() const = 0;

    virtual bool GetTriInverse() const = 0;
    // Descending order; a kept-sorted array sorts itself again.
    virtual void SetTriInverse(bool b) = 0;

    // The array stream (docs/formats/array-stream.md). Reading checks every
    // count, slot number and page size against the bytes left and raises
    // EReadError on a malformed stream, leaving the array as it was.
    void Serialiser(IFormatter& formatter, const TCustomFormatSerialisation* fmt) override = 0;
    void Deserialiser(IFormatter& formatter, const TCustomFormatSerialisation* fmt) override = 0;

    // -1, 0 or 1: element by element with the other array's comparison, then
    // by element count. The other array must be of the same element type
    // (EInvalidCast otherwise), as for the three operations below.
    virtual int8_t Comparer(const TCustomArray& autre) const = 0;
    // Empties the array (releasing owned elements).
    virtual void Vider() = 0;
    // Ajouter / Retirer of each element of the other array, in its order.
    virtual void AjouterTableau(const TCustomArray& autre) = 0;
    virtual void RetirerTableau(const TCustomArray& autre) = 0;

protected:
    TCustomArray() = default;
    explicit TCustomArray(TVierge v) : TObject(v) {}
};
