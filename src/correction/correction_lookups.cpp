// Lookups in the store's data lists and the derived correctors.
#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>

#include "correction/correction_data.h"

namespace {

// The device id under which the correction data are searched: some devices
// share the rows of another one. Only the search key is mapped; the ids of
// the correctors are compared as the data gave them.
QVDeviceID CanonicalDeviceID(QVDeviceID id)
{
    switch (static_cast<int32_t>(id)) {
    case 7:
        return QVDeviceID(5);
    case 13:
        return QVDeviceID(12);
    case 18:
        return QVDeviceID(17);
    default:
        return id;
    }
}

// The search key of a data-list lookup.
struct CorrectorKey {
    QVDeviceID id;  // canonical
    std::string model;
    uint16_t rev;
};

CorrectorKey MakeKey(QVDeviceID id, const std::string& model, uint16_t rev)
{
    return CorrectorKey{CanonicalDeviceID(id), model, rev};
}

// Matches a corrector of the key's device and model whose revision is at most
// the key's. The model is compared through Model(), a reference, and only
// after the cheaper id and revision tests, so that a walk over a long list
// copies no text.
struct RecordKeyMatchAtMost {
    const CorrectorKey& key;
    bool operator()(const std::unique_ptr<QVCorrector>& c) const
    {
        return c->sensor_id == key.id && c->rev <= key.rev && c->Model() == key.model;
    }
};

// Matches a corrector of the key's device, model and revision.
struct RecordKeyMatchExact {
    const CorrectorKey& key;
    bool operator()(const std::unique_ptr<QVCorrector>& c) const
    {
        return c->sensor_id == key.id && c->rev == key.rev && c->Model() == key.model;
    }
};

using List = QVCorrectionData::List;
using Correctors = QVCorrectionData::Correctors;

// The data lists an observer kind picks: kind 0 the 2-degree lists, kind 1
// the 10-degree lists.
struct ObserverLists {
    List emission;
    List paperWhite;
};
constexpr ObserverLists kObserverLists[] = {
    {List::kEmission2Deg, List::kPaperWhite2Deg},
    {List::kEmission10Deg, List::kPaperWhite10Deg},
};

// Null for a kind other than 0 and 1.
const ObserverLists* ListsOfKind(int kind)
{
    return kind == 0 || kind == 1 ? &kObserverLists[kind] : nullptr;
}

// The cached corrector made for exactly this request: the id as requested
// (not canonical), the model and the revision.
QVCorrector* FindCached(const Correctors& cache, QVDeviceID id, const std::string& model,
                        uint16_t rev)
{
    for (const auto& c : cache)
        if (c->sensor_id == id && c->rev == rev && c->Model() == model)
            return c.get();
    return nullptr;
}

const QVMatrixCorrector* AsMatrixCorrector(const QVCorrector* c)
{
    return dynamic_cast<const QVMatrixCorrector*>(c);
}

// The matrix of the derived corrector that a cache holds, with M2 and M10
// the emission matrices:
//   10-degree for 2-degree-corrected values   M10 x inverse(M2)
//   plain for 2-degree-corrected values       inverse(M2)
//   2-degree for 10-degree-corrected values   M2 x inverse(M10)
//   plain for 10-degree-corrected values      inverse(M10)
// Empty when the matrix to invert is singular.
std::optional<Matrix> DerivedMatrix(List cache, const QVMatrixCorrector* e2,
                                    const QVMatrixCorrector* e10)
{
    switch (cache) {
    case List::kCached10DegFor2Deg: {
        const std::optional<Matrix> inverse = e2->GetMatrix().Inverse();
        if (!inverse)
            return std::nullopt;
        return e10->GetMatrix().Multiply(*inverse);
    }
    case List::kCachedPlainFor2Deg:
        return e2->GetMatrix().Inverse();
    case List::kCached2DegFor10Deg: {
        const std::optional<Matrix> inverse = e10->GetMatrix().Inverse();
        if (!inverse)
            return std::nullopt;
        return e2->GetMatrix().Multiply(*inverse);
    }
    case List::kCachedPlainFor10Deg:
        return e10->GetMatrix().Inverse();
    default:
        return std::nullopt;
    }
}

bool Needs2Deg(List cache) { return cache != List::kCachedPlainFor10Deg; }
bool Needs10Deg(List cache) { return cache != List::kCachedPlainFor2Deg; }

}  // namespace

// A cache hit returns at once; otherwise the emission correctors are found,
// the matrix computed, and a new corrector for the request appended to the
// cache. Null, caching nothing, when an emission corrector is missing or its
// matrix is singular, so that a later request searches again. The lock is
// held throughout, so that a second thread with the same request finds the
// corrector the first one appended.
QVCorrector* QVCorrectionData::GetDerivedCorrector(List cache, QVDeviceID id,
                                                   const std::string& model, uint16_t rev)
{
    const std::lock_guard<std::mutex> lock(CorrectionDataLock);
    if (QVCorrector* cached = FindCached(Contents(cache), id, model, rev))
        return cached;

    // Both searches run before either result is tested.
    const QVCorrector* found2 =
        Needs2Deg(cache) ? FindCorrector(Contents(List::kEmission2Deg), id, model, rev) : nullptr;
    const QVCorrector* found10 =
        Needs10Deg(cache) ? FindCorrector(Contents(List::kEmission10Deg), id, model, rev) : nullptr;
    const QVMatrixCorrector* e2 = AsMatrixCorrector(found2);
    const QVMatrixCorrector* e10 = AsMatrixCorrector(found10);
    if ((Needs2Deg(cache) && e2 == nullptr) || (Needs10Deg(cache) && e10 == nullptr))
        return nullptr;

    const std::optional<Matrix> matrix = DerivedMatrix(cache, e2, e10);
    if (!matrix)
        return nullptr;

    // The new corrector carries the request, not the rows it came from: the
    // id as requested, the requested revision, empty serials.
    auto corrector = std::make_unique<QVMatrixCorrector>(id, "", id, "", model, "", rev, *matrix);
    QVCorrector* handle = corrector.get();
    Append(cache, std::move(corrector));
    return handle;
}

// The first entry with exactly the requested revision; else the last entry,
// in list order, with a lower one; else null.
QVCorrector* QVCorrectionData::FindCorrector(const Correctors& list, QVDeviceID id,
                                             const std::string& model, uint16_t rev)
{
    const CorrectorKey key = MakeKey(id, model, rev);
    const RecordKeyMatchAtMost match{key};
    QVCorrector* candidate = nullptr;
    for (auto it = std::find_if(list.begin(), list.end(), match); it != list.end();
         it = std::find_if(it + 1, list.end(), match)) {
        candidate = it->get();
        if (candidate->rev == rev)
            return candidate;
    }
    return candidate;
}

QVCorrector* QVCorrectionData::GetEmissionCorrector(QVDeviceID id, int kind,
                                                    const std::string& model, uint16_t rev) const
{
    const ObserverLists* lists = ListsOfKind(kind);
    if (lists == nullptr)
        return nullptr;
    return FindCorrector(Contents(lists->emission), id, model, rev);
}

bool QVCorrectionData::EmissionCorrectorExists(QVDeviceID id, int kind, const std::string& model,
                                               uint16_t rev) const
{
    const ObserverLists* lists = ListsOfKind(kind);
    if (lists == nullptr)
        return false;
    const Correctors& list = Contents(lists->emission);
    const CorrectorKey key = MakeKey(id, model, rev);
    return std::any_of(list.begin(), list.end(), RecordKeyMatchExact{key});
}

// The first paper-white corrector of the device; model and revision play no
// part.
QVCorrector* QVCorrectionData::GetPaperWhiteCorrector(QVDeviceID id, int kind) const
{
    const ObserverLists* lists = ListsOfKind(kind);
    if (lists == nullptr)
        return nullptr;
    const Correctors& list = Contents(lists->paperWhite);
    const QVDeviceID canonical = CanonicalDeviceID(id);
    const auto it = std::find_if(list.begin(), list.end(),
                                 [canonical](const auto& c) { return c->sensor_id == canonical; });
    return it == list.end() ? nullptr : it->get();
}

QVCorrector* QVCorrectionData::Get10DegCorrectorFor2DegCorrectedMeasurement(
    QVDeviceID id, const std::string& model, uint16_t rev)
{
    return GetDerivedCorrector(List::kCached10DegFor2Deg, id, model, rev);
}

QVCorrector* QVCorrectionData::GetPlainCorrectorFor2DegCorrectedMeasurement(
    QVDeviceID id, const std::string& model, uint16_t rev)
{
    return GetDerivedCorrector(List::kCachedPlainFor2Deg, id, model, rev);
}

QVCorrector* QVCorrectionData::Get2DegCorrectorFor10DegCorrectedMeasurement(
    QVDeviceID id, const std::string& model, uint16_t rev)
{
    return GetDerivedCorrector(List::kCached2DegFor10Deg, id, model, rev);
}

QVCorrector* QVCorrectionData::GetPlainCorrectorFor10DegCorrectedMeasurement(
    QVDeviceID id, const std::string& model, uint16_t rev)
{
    return GetDerivedCorrector(List::kCachedPlainFor10Deg, id, model, rev);
}
