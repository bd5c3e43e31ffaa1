// The host's model of the two Java classes has exactly the members of the
// classes javac built, as javap -s -p shows them (made at build time).
#include "jnihost/host_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>

namespace {

#include "javap_classes.inc" // const char javapOutput[]

// Splits at any run of white space, so indentation and double spaces give no empty words. Blank
// text gives an empty vector.
std::vector<std::string> words(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> result;
    for (std::string w; in >> w;)
        result.push_back(w);
    return result;
}

// javap's listing -> class name ("NET/zarnik/scape/Transform") -> member lines in
// the form of jnihost::describeMembers. The static initializer is left out.
std::map<std::string, std::vector<std::string>> membersFromJavap(const std::string& listing)
{
    std::map<std::string, std::vector<std::string>> classes;
    std::istringstream in(listing);
    std::string line, dottedClass, slashedClass, pending;
    while (std::getline(in, line)) {
        size_t classAt = line.find("class ");
        // A class header starts at the margin and ends in an opening brace, which tells it from
        // indented member lines that happen to contain "class ". The find also guards back(),
        // which must not be called on an empty line.
        if (line.rfind("  ", 0) != 0 && classAt != std::string::npos && line.back() == '{') {
            dottedClass = words(line.substr(classAt + 6))[0];
            slashedClass = dottedClass;
            std::replace(slashedClass.begin(), slashedClass.end(), '.', '/');
            // The bare index creates the entry, so a class without members still counts as seen.
            classes[slashedClass];
            continue;
        }
        // On a blank line find_first_not_of gives npos, and substr would throw. The min turns that
        // into the line's length and so into an empty string.
        std::string trimmed = line.substr(std::min(line.find_first_not_of(' '), line.size()));
        // javap prints the descriptor below its member, so this line completes the pending one. It
        // has to be tested before the ';' check, since a descriptor that returns an object also
        // ends in ';'.
        if (trimmed.rfind("descriptor: ", 0) == 0) {
            if (!pending.empty())
                classes[slashedClass].push_back(pending + " " + trimmed.substr(12));
            pending.clear();
            continue;
        }
        if (trimmed.empty() || trimmed.back() != ';')
            continue;
        size_t paren = trimmed.find('(');
        bool isMethod = paren != std::string::npos;
        // For "static native void vrInit(int);" the text before the parenthesis gives static,
        // native, void, vrInit, so the name is the last word. Parameter types are dropped here and
        // come from the descriptor instead.
        std::vector<std::string> modifiers = words(isMethod ? trimmed.substr(0, paren) : trimmed);
        std::string name = modifiers.back();
        if (!isMethod)
            name.pop_back(); // the ';'
        // javap prints a constructor under the dotted class name, while JNI and the model call it
        // <init>.
        if (isMethod && name == dottedClass)
            name = "<init>";
        bool isStatic = std::count(modifiers.begin(), modifiers.end(), "static") > 0;
        bool isNative = std::count(modifiers.begin(), modifiers.end(), "native") > 0;
        // With pending left empty, the descriptor line that follows the static initializer is
        // dropped as well.
        if (trimmed == "static {};") {
            pending.clear();
            continue;
        }
        // vrInit becomes "method static native vrInit", and its descriptor line later adds "
        // (I)V".
        pending = std::string(isMethod ? "method " : "field ") + (isStatic ? "static " : "") +
                  (isNative ? "native " : "") + name;
    }
    // The lists are compared element by element, so the order in which javap prints the members
    // must not matter.
    for (auto& entry : classes)
        std::sort(entry.second.begin(), entry.second.end());
    return classes;
}

} // namespace

TEST(HostModel, hasExactlyTheMembersOfTheCompiledClasses)
{
    auto compiled = membersFromJavap(javapOutput);
    ASSERT_EQ(compiled.size(), 2u) << javapOutput;
    for (const jnihost::ClassModel* cls : {&jnihost::vrClassModel(), &jnihost::transformClassModel()}) {
        SCOPED_TRACE(cls->name);
        ASSERT_TRUE(compiled.count(cls->name)) << javapOutput;
        EXPECT_EQ(jnihost::describeMembers(*cls), compiled[cls->name]);
    }
}

// Checks the parser against a few known lines, so that a failure of the comparison above can be
// traced to the parser or to the model.
TEST(HostModel, javapListingIsReadAsExpected)
{
    auto compiled = membersFromJavap(javapOutput);
    auto& vr = compiled["NET/zarnik/console/VR"];
    EXPECT_TRUE(std::count(vr.begin(), vr.end(), "method static native vrInit (I)V")) << javapOutput;
    EXPECT_TRUE(std::count(vr.begin(), vr.end(), "field static leftHWND I")) << javapOutput;
    auto& t = compiled["NET/zarnik/scape/Transform"];
    EXPECT_TRUE(std::count(t.begin(), t.end(), "method <init> ()V")) << javapOutput;
    EXPECT_TRUE(std::count(t.begin(), t.end(), "field m [F")) << javapOutput;
}
