// One correction-data loading scenario, run as its own process in a folder of
// its own: the arguments say, in order, what to set and what to expect.
//
//   --set PATH               QVSetExternalCorrectionDataFilePath(PATH)
//   --set-null               QVSetExternalCorrectionDataFilePath(NULL)
//   --set-empty              QVSetExternalCorrectionDataFilePath("")
//   --make-sparse NAME SIZE  creates the file NAME of SIZE bytes, all holes
//   --expect-source TEXT     QVGetCorrectionDataSrc() equals TEXT; "@beside"
//                            stands for the path of correction_data beside
//                            this program, "@none" for the empty text
//   --expect-version TEXT    QVGetCorrectionDataVersionStr() equals TEXT
//   --expect-plain           the plain corrector clamps and computes x, y
//
// The first --expect loads the data; a --set after it is a set after first
// use. Every run also checks that the plain corrector is one non-null handle.
// Exits with 0 when every expectation held.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <qvcorrector.h>

namespace {

int failures = 0;

void Expect(bool ok, const std::string& what)
{
    if (!ok) {
        std::fprintf(stderr, "FAILED: %s\n", what.c_str());
        ++failures;
    }
}

std::string Quoted(const char* text)
{
    return text == nullptr ? std::string("(null)") : "\"" + std::string(text) + "\"";
}

std::string BesidePath()
{
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return std::string();
    const std::string exe(path, static_cast<size_t>(n));
    return exe.substr(0, exe.rfind('/')) + "/correction_data";
}

void ExpectText(const char* name, const char* actual, std::string expected)
{
    if (expected == "@beside")
        expected = BesidePath();
    else if (expected == "@none")
        expected.clear();
    Expect(actual != nullptr && expected == actual,
           std::string(name) + " is " + Quoted(actual) + ", expected \"" + expected + "\"");
}

// X below zero is clamped; x and y follow from the clamped X, Y, Z; the
// fields the library does not own come back unchanged.
void ExpectPlainCorrection()
{
    MeasuredValue in;
    std::memset(&in, 0, sizeof in);
    in.lead[0] = 42.0;
    in.trail[5] = -7.0;
    in.X = -0.5;
    in.Y = 0.4;
    in.Z = 0.1;
    MeasuredValue out;
    Expect(QVCorrectMeasuredValue(QVGetPlainCorrector(), &in, &out) == QVSuccess,
           "the plain corrector corrects");
    Expect(out.X == 0.0 && out.Y == 0.4 && out.Z == 0.1, "the plain corrector only clamps");
    Expect(std::fabs(out.x) < 1e-12 && std::fabs(out.y - 0.8) < 1e-12,
           "the plain corrector computes x, y");
    Expect(out.lead[0] == 42.0 && out.trail[5] == -7.0, "the plain corrector keeps the rest");
    double matrix[9];
    Expect(QVGetMatrix(QVGetPlainCorrector(), matrix) == 0, "the plain corrector has no matrix");
}

}  // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        const bool has_value = i + 1 < argc;
        if (option == "--set" && has_value) {
            QVSetExternalCorrectionDataFilePath(argv[++i]);
        } else if (option == "--set-null") {
            QVSetExternalCorrectionDataFilePath(nullptr);
        } else if (option == "--set-empty") {
            QVSetExternalCorrectionDataFilePath("");
        } else if (option == "--make-sparse" && i + 2 < argc) {
            const char* name = argv[++i];
            std::ofstream(name, std::ios::binary);
            std::filesystem::resize_file(name, std::strtoull(argv[++i], nullptr, 10));
        } else if (option == "--expect-source" && has_value) {
            ExpectText("the source", QVGetCorrectionDataSrc(), argv[++i]);
        } else if (option == "--expect-version" && has_value) {
            ExpectText("the version", QVGetCorrectionDataVersionStr(), argv[++i]);
        } else if (option == "--expect-plain") {
            ExpectPlainCorrection();
        } else {
            std::fprintf(stderr, "unknown or incomplete argument: %s\n", option.c_str());
            return 2;
        }
    }
    QVCorrector* plain = QVGetPlainCorrector();
    Expect(plain != nullptr && plain == QVGetPlainCorrector(), "one non-null plain corrector");
    return failures == 0 ? 0 : 1;
}
