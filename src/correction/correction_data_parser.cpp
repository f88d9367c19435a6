// The correction-data text: a meta line, a header line, then one corrector per
// comma-separated row. Lines end at a line feed only; a carriage return is an
// ordinary character and stays in the line.
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "correction/correction_data.h"
#include "foundation/from_string_fast.h"
#include "foundation/split.h"

namespace {

const char kDataFormatUuid[] = "3F92AF09-00AB-4CB6-80A2-C92DAD3493A2";
const char kHeaderLine[] =
    "model,serial,rev,type,sensor_id,sensor_serial,ref_sensor_id,ref_sensor_serial,"
    "m00,m01,m02,m10,m11,m12,m20,m21,m22,desc";

// A row needs every column up to m22; desc and anything after it are ignored.
constexpr size_t kMinRowFields = 17;

// The part of a row that holds its first kMinRowFields fields: the row up to
// the comma that ends m22, or the whole row when it has no such comma. What
// follows is never read, so it is never split: a row of millions of empty
// fields costs no more than a short one.
std::string_view RowColumns(std::string_view row)
{
    size_t next = 0;
    for (size_t field = 0; field < kMinRowFields; ++field) {
        const size_t comma = row.find(',', next);
        if (comma == std::string_view::npos)
            return row;
        next = comma + 1;
    }
    return row.substr(0, next - 1);
}

}  // namespace

void QVCorrectionData::ParseMetaData(std::istream& text)
{
    std::string line;
    std::getline(text, line, '\n');
    // Only the first two fields are looked at, and neither is copied before
    // both checks pass: a line of millions of fields costs only the line.
    const std::string_view meta(line);
    const size_t uuidEnd = meta.find(',');
    if (uuidEnd == std::string_view::npos)
        throw std::invalid_argument("Meta data format is invalid.");
    if (meta.substr(0, uuidEnd) != kDataFormatUuid)
        throw std::invalid_argument("Data UUID is invalid");
    const std::string_view rest = meta.substr(uuidEnd + 1);
    version_ = rest.substr(0, rest.find(','));
}

void QVCorrectionData::ParseHeader(std::istream& text)
{
    std::string line;
    std::getline(text, line, '\n');
    if (line != kHeaderLine)
        throw std::invalid_argument("Unexcepted data");
}

void QVCorrectionData::ParseRows(std::istream& text)
{
    // The line and the list of its fields are reused from row to row, and the
    // fields are views of the line, so that a row allocates only what its
    // corrector holds.
    std::string line;
    std::vector<std::string_view> f;
    for (;;) {
        std::getline(text, line, '\n');
        // Text after the last line feed is never a row.
        if (text.eof())
            return;
        SplitInto(RowColumns(line), ',', f);
        if (f.size() < kMinRowFields)
            continue;

        const std::string model(f[0]);
        const std::string serial(f[1]);
        const auto rev = FromStringFast<unsigned short>(f[2]);
        const std::string_view type = f[3];
        const auto sensor_id = static_cast<QVDeviceID>(FromStringFast<int>(f[4]));
        const std::string sensor_serial(f[5]);
        const auto ref_sensor_id = static_cast<QVDeviceID>(FromStringFast<int>(f[6]));
        const std::string ref_sensor_serial(f[7]);
        // FromStringFast gives what FromString gives, without a stream for
        // the plain numbers that make up nearly all of the data.
        double m[9];
        for (int i = 0; i < 9; ++i)
            m[i] = FromStringFast<double>(f[8 + i]);

        List list;
        std::unique_ptr<QVCorrector> corrector;
        if (type == "2deg" || type == "10deg") {
            list = type == "2deg" ? List::kEmission2Deg : List::kEmission10Deg;
            corrector = std::make_unique<QVMatrixCorrector>(
                sensor_id, sensor_serial, ref_sensor_id, ref_sensor_serial, model, serial, rev,
                m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8]);
        } else if (type == "pw2deg" || type == "pw10deg") {
            list = type == "pw2deg" ? List::kPaperWhite2Deg : List::kPaperWhite10Deg;
            // The paper-white shifts are m00 and m01; the other numbers are dropped.
            corrector = std::make_unique<QVShiftCorrector>(sensor_id, sensor_serial, ref_sensor_id,
                                                           ref_sensor_serial, model, serial, rev,
                                                           m[0], m[1]);
        } else {
            continue;
        }
        Append(list, std::move(corrector));
    }
}
