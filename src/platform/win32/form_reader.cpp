/*
 * Loads a form from a description kept as an RCDATA resource named after its form class: the
 * resource is parsed, checked to describe that class, and its properties are applied to the form
 * before each child becomes a button on it. Every reader first checks the value's kind and the
 * property's name. Any mismatch, unknown name or unknown value throws FormDescriptionError with
 * the description's line. OnClick values are bound by name to the class's published methods, so
 * the description can only reach methods the class lists.
 */
#include "platform/win32/form_reader.h"

#include <algorithm>
#include <initializer_list>
#include <memory>

#include "platform/form_description.h"

namespace {

// The message is the object's name, a dot, the property and the complaint: object Main with
// property Left gives "Main.Left needs a number".
[[noreturn]] void FailReading(const DescribedProperty& property, const std::string& objectName,
                              const std::string& what) {
  throw FormDescriptionError(property.line, objectName + "." + property.name + " " + what);
}

int ReadInteger(const DescribedProperty& property, const std::string& objectName) {
  if (property.value.kind != DescribedValue::Kind::kInteger)
    FailReading(property, objectName, "needs a number");
  return static_cast<int>(property.value.integer);
}

const std::string& ReadString(const DescribedProperty& property, const std::string& objectName) {
  if (property.value.kind != DescribedValue::Kind::kString)
    FailReading(property, objectName, "needs a quoted string");
  return property.value.text;
}

struct NamedValue {
  const char* name;
  unsigned value;
};

// Reached with a value of another kind or a name not in the list, the read fails the same way. The
// first matching entry wins.
unsigned ReadIdentifier(const DescribedProperty& property, const std::string& objectName,
                        std::initializer_list<NamedValue> allowed) {
  if (property.value.kind == DescribedValue::Kind::kIdentifier) {
    for (const auto& entry : allowed) {
      if (property.value.text == entry.name) return entry.value;
    }
  }
  FailReading(property, objectName, "has an unknown value");
}

// The values of all listed elements are ORed, so a repeated element changes nothing and an empty
// set gives 0: [biSystemMenu, biMinimize] gives WS_SYSMENU | WS_MINIMIZEBOX.
unsigned ReadSet(const DescribedProperty& property, const std::string& objectName,
                 std::initializer_list<NamedValue> allowed) {
  if (property.value.kind != DescribedValue::Kind::kSet)
    FailReading(property, objectName, "needs a set [...]");
  unsigned bits = 0;
  for (const std::string& item : property.value.items) {
    const auto found =
        std::find_if(allowed.begin(), allowed.end(),
                     [&item](const NamedValue& entry) { return item == entry.name; });
    if (found == allowed.end()) FailReading(property, objectName, "has an unknown element " + item);
    bits |= found->value;
  }
  return bits;
}

// The properties forms and buttons share; false for any other.
bool ReadControlProperty(TWinControl& control, const DescribedProperty& property) {
  const std::string& name = property.name;
  if (name == "Left") {
    control.Left = ReadInteger(property, control.Name());
  } else if (name == "Top") {
    control.Top = ReadInteger(property, control.Name());
  } else if (name == "Caption") {
    control.Caption = ReadString(property, control.Name());
  } else {
    // False lets the caller try its own properties next.
    return false;
  }
  return true;
}

void ReadFormProperty(TForm& form, const FormClass& formClass, const DescribedProperty& property) {
  // The shared properties are tried first, so Left, Top and Caption never reach the checks below.
  if (ReadControlProperty(form, property)) return;
  const std::string& me = form.Name();
  const std::string& name = property.name;
  if (name == "ClientWidth") {
    form.ClientWidth = ReadInteger(property, me);
  } else if (name == "ClientHeight") {
    form.ClientHeight = ReadInteger(property, me);
  } else if (name == "BorderIcons") {
    form.BorderIconsStyle = ReadSet(property, me,
                                    {{"biSystemMenu", WS_SYSMENU},
                                     {"biMinimize", WS_MINIMIZEBOX},
                                     {"biMaximize", WS_MAXIMIZEBOX}});
  } else if (name == "BorderStyle") {
    // Only bsSizeable maps to 1, so bsSingle leaves the form not sizeable.
    form.Sizeable = ReadIdentifier(property, me, {{"bsSingle", 0}, {"bsSizeable", 1}}) != 0;
  } else if (name == "Font.Charset") {
    form.Font.Charset = static_cast<BYTE>(ReadIdentifier(property, me,
                                                         {{"DEFAULT_CHARSET", DEFAULT_CHARSET},
                                                          {"ANSI_CHARSET", ANSI_CHARSET},
                                                          {"SHIFTJIS_CHARSET", SHIFTJIS_CHARSET}}));
  } else if (name == "Font.Color") {
    // Buttons draw their text in the system colour, which is the only one a description may name.
    ReadIdentifier(property, me, {{"clWindowText", 0}});
  } else if (name == "Font.Height") {
    form.Font.Height = ReadInteger(property, me);
  } else if (name == "Font.Name") {
    form.Font.Name = ReadString(property, me);
  } else if (name == "Font.Style") {
    // The bits are decoded below: [fsBold, fsUnderline] gives 5, so Bold and Underline are set and
    // the others cleared.
    const unsigned style = ReadSet(
        property, me, {{"fsBold", 1}, {"fsItalic", 2}, {"fsUnderline", 4}, {"fsStrikeOut", 8}});
    form.Font.Bold = style & 1;
    form.Font.Italic = style & 2;
    form.Font.Underline = style & 4;
    form.Font.StrikeOut = style & 8;
  } else if (name == "PixelsPerInch") {
    form.PixelsPerInch = ReadInteger(property, me);
  } else if (name == "TextHeight") {
    form.TextHeight = ReadInteger(property, me);
  } else {
    // Any name not handled above or by ReadControlProperty fails, and the message names the form
    // class.
    FailReading(property, me, "is not a property of " + std::string(formClass.name));
  }
}

TNotifyEvent ReadHandler(TForm& form, const FormClass& formClass, const DescribedProperty& property,
                         const std::string& objectName) {
  if (property.value.kind != DescribedValue::Kind::kIdentifier) {
    FailReading(property, objectName, "needs a method name");
  }
  const auto& methods = formClass.publishedMethods;
  // The method is matched by its exact name.
  const auto found = std::find_if(
      methods.begin(), methods.end(),
      [&](const PublishedMethod& method) { return property.value.text == method.name; });
  if (found == methods.end()) {
    FailReading(
        property, objectName,
        "names " + property.value.text + ", which is no published method of " + formClass.name);
  }
  // The handler holds a reference to the form, so it can only be called while the form exists.
  return [&form, invoke = found->invoke](TObject* sender) { invoke(form, sender); };
}

void ReadButton(TForm& form, const FormClass& formClass, const DescribedObject& description) {
  // The button is added to the form before its properties are read, so it stays one of the form's
  // components even when a later property throws.
  auto* button = form.InsertComponent(std::make_unique<TButton>(&form));
  button->SetName(description.name);
  for (const DescribedProperty& property : description.properties) {
    if (ReadControlProperty(*button, property)) continue;
    const std::string& name = property.name;
    if (name == "Width") {
      button->Width = ReadInteger(property, description.name);
    } else if (name == "Height") {
      button->Height = ReadInteger(property, description.name);
    } else if (name == "TabOrder") {
      button->TabOrder = ReadInteger(property, description.name);
    } else if (name == "OnClick") {
      button->OnClick = ReadHandler(form, formClass, property, description.name);
    } else {
      FailReading(property, description.name, "is not a property of TButton");
    }
  }
}

// The resource's bytes, with their size: the description holds no terminating NUL.
std::string_view StoredDescription(const char* className) {
  // The resource is looked for in the executable's own module under the class's name.
  HRSRC found = ::FindResourceA(nullptr, className, MAKEINTRESOURCEA(10) /* RT_RCDATA */);
  if (!found) {
    throw Exception(L"Resource not found: form description of the window class", "FindResourceA",
                    ::GetLastError());
  }
  HGLOBAL loaded = ::LoadResource(nullptr, found);
  // A failed load and a failed lock both end in the same exception.
  const void* data = loaded ? ::LockResource(loaded) : nullptr;
  if (!data) throw Exception(L"Cannot load the form description", "LoadResource", ::GetLastError());
  // The view points into the module's resource data, which stays mapped as long as the module is
  // loaded.
  return {static_cast<const char*>(data), ::SizeofResource(nullptr, found)};
}

}  // namespace

void LoadFormDescription(TForm& form, const FormClass& formClass) {
  const DescribedObject description = ParseFormDescription(StoredDescription(formClass.name));
  // A resource found under the class's name that describes another class is rejected at the
  // description's line.
  if (description.className != formClass.name) {
    throw FormDescriptionError(description.line,
                               "describes " + description.className + ", not " + formClass.name);
  }
  form.SetName(description.name);
  // Properties are applied in the order they are written, so a property given twice keeps its last
  // value.
  for (const DescribedProperty& property : description.properties) {
    ReadFormProperty(form, formClass, property);
  }
  for (const DescribedObject& child : description.children) {
    // Buttons are the only children allowed; an unknown class stops the load, and any buttons read
    // before it stay on the form.
    if (child.className != "TButton") {
      throw FormDescriptionError(child.line, "unknown class " + child.className);
    }
    ReadButton(form, formClass, child);
  }
}
