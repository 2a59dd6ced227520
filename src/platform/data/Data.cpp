// The object builder that turns a parsed file into prototype objects, and the assets folder's loaders.
#include "platform/data/Data.h"

#include <deque>
#include <map>
#include <set>

#include "platform/core/Engine.h"

namespace shackle {

namespace {

// Building runs in two passes over the parsed data. BuildObject makes the objects recursively,
// expands their layouts and queues each component entry; ReadFields then fills the queued
// components, resolving references through a FileContext. Problems are collected in the Builder
// instead of stopping at the first, and if there are any, BuildObjects destroys what it made, so a
// caller gets all the roots or none. UseAssets connects this to the engine by installing a
// template loader and a scene builder, both of which end in BuildObjects. The layout and scene
// folders are kept in an engine service and must be set before a layout is expanded or a scene
// checked.
std::string At(const std::string& file, int line, const std::string& message) { return DataError(file, line, message); }

// Names and keys quoted from a file may hold control characters ("\n" written as an escape): they are
// shown escaped, so each problem stays on its own line.
std::string OneLine(std::string_view text) {
  std::string out;
  // The cast to unsigned char keeps bytes from 0x80 up, which are negative where char is signed,
  // out of the control range, so UTF-8 text passes through unchanged. Byte 0x1b becomes \x1b.
  for (char c : text) {
    if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c == '\t') out += "\\t";
    else if (static_cast<unsigned char>(c) < 0x20) out += "\\x" + std::string(1, "0123456789abcdef"[c >> 4]) + "0123456789abcdef"[c & 15];
    else out += c;
  }
  return out;
}

bool IsSafeAssetName(const std::string& name);

// Where the layouts and scenes of the assets in use live; empty until UseAssets or UseLayoutFolder says.
class LayoutFolder : public EngineService {
 public:
  explicit LayoutFolder(Engine&) {}
  // Both folders are kept without a trailing slash; the code that builds a path adds it.
  std::string dir;
  std::string scenesDir;
};

// Object paths and templates for one file being built. Paths start among `roots`: the file's top-level
// objects, or the objects a layout placed under its holder.
class FileContext : public LoadContext {
 public:
  // Only a reference to the list is kept, so the list must outlive the context.
  FileContext(Engine& engine, const std::vector<SceneObject*>& roots) : engine_(engine), roots_(roots) {}

  SceneObject* ResolveObject(const std::string& path, std::string& error) override {
    std::string_view rest = path;
    size_t slash = rest.find('/');
    std::string_view first = rest.substr(0, slash);
    SceneObject* current = nullptr;
    // Matches are counted to the end rather than stopping at the first, because a name shared by
    // several objects is an error here, unlike in SceneObject::FindChild.
    int matches = 0;
    for (SceneObject* r : roots_)
      if (r->Name() == first) {
        current = r;
        ++matches;
      }
    if (matches == 0) {
      error = "no object \"" + std::string(first) + "\" at the top of this file (reference \"" + path + "\")";
      return nullptr;
    }
    if (matches > 1) {
      error = "reference \"" + path + "\" is ambiguous: several objects are named \"" + std::string(first) + "\"";
      return nullptr;
    }
    // For "Gate/Lever" the first part picks the root "Gate"; one round then looks for "Lever"
    // among its children and finds no further slash, which ends the loop. A trailing slash leaves
    // an empty last part, which is looked up as a child's name like any other.
    while (slash != std::string_view::npos) {
      rest.remove_prefix(slash + 1);
      slash = rest.find('/');
      std::string_view part = rest.substr(0, slash);
      SceneObject* next = nullptr;
      matches = 0;
      for (SceneObject* c : current->Children())
        if (c->Name() == part) {
          next = c;
          ++matches;
        }
      if (matches == 0) {
        error = "reference \"" + path + "\": \"" + current->Name() + "\" has no child \"" + std::string(part) + "\"";
        return nullptr;
      }
      if (matches > 1) {
        error = "reference \"" + path + "\" is ambiguous: \"" + current->Name() + "\" has several children named \"" +
                std::string(part) + "\"";
        return nullptr;
      }
      current = next;
    }
    return current;
  }

  SceneObject* ResolveTemplate(const std::string& name, std::string& error) override {
    return engine_.FindTemplate(name, error);
  }

  Engine& GetEngine() override { return engine_; }

 private:
  Engine& engine_;
  const std::vector<SceneObject*>& roots_;
};

// One component entry waiting for its fields. The node is not copied: it points into the caller's
// parsed file, or into layoutFiles_ or madeNodes_ of the Builder, and these must stay in place
// until ReadFields has run.
struct PendingFields {
  Component* component;
  const DataNode* node;
  const std::string* file;  // where the entry is written, for its errors
  SceneObject* scope;       // the layout holder whose placements its references start from, or null
};

// A key that BuildObject learns to read must be added here as well, or files using it are refused
// as having an unknown key.
const std::set<std::string> kObjectKeys = {"name",     "tag",      "layer",      "active",   "position", "rotation",
                                           "scale",    "template", "components", "children", "layout"};
const std::set<std::string> kLayoutKeys = {"cell", "origin", "grid", "legend", "objects"};

// The last part of a template name: "props/Wall" names its grid copies "Wall ...".
std::string LastPart(const std::string& name) {
  size_t slash = name.rfind('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

class Builder {
 public:
  Builder(Engine& engine, const std::string& file) : engine_(engine) {
    // The name is kept by pointer, so the caller's string must outlive the builder. This entry is
    // never popped, so File() always has a last element to return.
    files_.push_back(&file);
    if (ObjectSources* sources = engine.FindService<ObjectSources>(); sources && sources->Recording()) sources_ = sources;
  }

  const std::string& File() const { return *files_.back(); }
  // A message about this file, which may quote names and keys from it.
  void Fail(int line, const std::string& message) { FailText(At(File(), line, OneLine(message))); }
  // A message that already says where it comes from (a layout file that does not parse).
  void FailText(const std::string& text) {
    // After 20 messages further ones are dropped, which keeps a badly broken file readable.
    // Failed() still holds, since the list never shrinks.
    if (errors_.size() < 20) errors_.push_back(text);
  }
  bool Failed() const { return !errors_.empty(); }
  std::string Errors() const {
    std::string all;
    for (const auto& e : errors_) all += (all.empty() ? "" : "\n") + e;
    return all;
  }

  bool ReadVector(const DataNode& n, const char* what, Vector3& out) {
    // On failure out is left as it was, and the caller skips its setter, so a template copy keeps
    // the value it came with.
    if (n.IsArray() && n.items.size() == 3 && n.items[0].IsNumber() && n.items[1].IsNumber() && n.items[2].IsNumber()) {
      out = {float(n.items[0].number), float(n.items[1].number), float(n.items[2].number)};
      return true;
    }
    Fail(n.line, std::string("\"") + what + "\" must be an array of 3 numbers");
    return false;
  }

  // `givenName`, when set, names the object instead of its "name" (grid cells).
  SceneObject* BuildObject(const DataNode& n, SceneObject* parent, const std::string* givenName = nullptr) {
    // The check comes before the count is raised, so a root is tested at depth 0 and exactly
    // kMaxObjectDepth levels are allowed. Objects placed by layouts count too, since they are
    // built from inside their holder's call.
    if (depth_ >= kMaxObjectDepth) {
      Fail(n.line, "objects nest deeper than " + std::to_string(kMaxObjectDepth) + " levels of children");
      return nullptr;
    }
    // The count has to drop again on each of the early returns below, so a destructor does it.
    struct DepthGuard {
      int& depth;
      explicit DepthGuard(int& d) : depth(d) { ++depth; }
      ~DepthGuard() { --depth; }
    } guard(depth_);
    if (!n.IsObject()) {
      Fail(n.line, "an object must be written as {...}");
      return nullptr;
    }
    // An unknown key is reported but does not end the build, so one run can show several problems
    // of a file.
    for (const auto& [key, value] : n.members)
      if (!kObjectKeys.count(key)) Fail(value.line, "unknown object key \"" + key + "\"");
    const DataNode* name = n.Member("name");
    if (!givenName && (!name || !name->IsString() || name->text.empty())) {
      Fail(name ? name->line : n.line, "an object needs a \"name\" text");
      return nullptr;
    }
    // When a name is given from outside, the node's own "name" is neither required nor used here.
    const std::string& objectName = givenName ? *givenName : name->text;

    SceneObject* object = nullptr;
    if (const DataNode* tpl = n.Member("template")) {
      if (!tpl->IsString()) {
        Fail(tpl->line, "\"template\" must be a text");
        return nullptr;
      }
      std::string why;
      SceneObject* source = engine_.FindTemplate(tpl->text, why);
      if (!source) {
        FailText(At(File(), tpl->line, why));  // a template's own problems, one per line
        return nullptr;
      }
      // The copy brings the template's tag, layer, placement, components and children. The keys
      // read below then change only what the entry mentions, and its "children" are added to those
      // already copied.
      object = &engine_.CopyAsPrototype(*source, parent);
      object->SetName(objectName);
    } else {
      object = &engine_.CreatePrototype(objectName, parent);
    }
    // Of a template copy only the top object is recorded here; for the objects inside it,
    // ObjectSources::Find climbs to this one.
    if (sources_) sources_->Record(*object, File(), n.line);

    if (const DataNode* tag = n.Member("tag")) {
      if (tag->IsString()) object->SetTag(tag->text);
      else Fail(tag->line, "\"tag\" must be a text");
    }
    if (const DataNode* layer = n.Member("layer")) {
      // SetLayer would clamp a wrong number without a word, turning 40 into 31, so the range is
      // tested here, before the value is narrowed to int.
      if (layer->IsNumber() && layer->isInteger && layer->integer >= 0 && layer->integer <= 31)
        object->SetLayer(int(layer->integer));
      else
        Fail(layer->line, "\"layer\" must be a whole number from 0 to 31");
    }
    if (const DataNode* active = n.Member("active")) {
      if (active->IsBool()) object->SetActive(active->boolean);
      else Fail(active->line, "\"active\" must be true or false");
    }
    Vector3 v;
    if (const DataNode* p = n.Member("position"); p && ReadVector(*p, "position", v)) object->SetLocalPosition(v);
    if (const DataNode* r = n.Member("rotation"); r && ReadVector(*r, "rotation", v)) object->SetLocalEulerAngles(v);
    if (const DataNode* s = n.Member("scale"); s && ReadVector(*s, "scale", v)) object->SetLocalScale(v);

    if (const DataNode* components = n.Member("components")) {
      if (!components->IsArray()) {
        Fail(components->line, "\"components\" must be an array");
      } else {
        for (const DataNode& c : components->items) BuildComponent(c, *object);
      }
    }
    if (const DataNode* children = n.Member("children")) {
      if (!children->IsArray()) {
        Fail(children->line, "\"children\" must be an array");
      } else {
        for (const DataNode& c : children->items) BuildObject(c, object);
      }
    }
    // The layout comes last, so what it places follows the objects from "children" in the holder's
    // child order.
    if (const DataNode* layout = n.Member("layout")) ExpandLayout(*layout, *object);
    // A non-null result does not mean success: the object may be incomplete, with its problems in
    // the error list. It is still returned so that BuildObjects can destroy it through its root.
    return object;
  }

  // ---- Layouts ----------------------------------------------------------------------------------

  // Reads the layout file a "layout" entry names and builds what it places as children of `holder`.
  void ExpandLayout(const DataNode& entry, SceneObject& holder) {
    if (!entry.IsString()) {
      Fail(entry.line, "\"layout\" must be a text");
      return;
    }
    const std::string& name = entry.text;
    if (!IsSafeAssetName(name)) {
      Fail(entry.line, "layout name \"" + name + "\" is not a plain path under assets/layouts");
      return;
    }
    const std::string& dir = engine_.Service<LayoutFolder>().dir;
    if (dir.empty()) {
      Fail(entry.line, "layout \"" + name + "\" cannot be read: no assets folder is in use");
      return;
    }
    // Only layouts still being expanded are in the set. Two objects may each use the same layout
    // one after the other, while a layout whose objects lead back to itself is stopped before it
    // recurses without end.
    if (expanding_.count(name)) {
      Fail(entry.line, "layout \"" + name + "\" includes itself");
      return;
    }
    std::string path = dir + "/" + name + ".json";
    std::string text, unreadable;
    if (!ReadTextFile(path, text, unreadable)) {
      Fail(entry.line, "no layout \"" + name + "\" (" + path + " cannot be read)");
      return;
    }
    // Parsed layouts stay until the fields are read: pending entries point into them.
    DataNode& file = layoutFiles_.emplace_back();
    std::string why;
    // A failed parse leaves its empty entry in layoutFiles_, which does no harm because no pending
    // entry points into it.
    if (!ParseData(text, path, file, why)) {
      FailText(why);
      return;
    }
    // The local path ends with this call, but pending entries keep a pointer to the name. A deque
    // does not move its elements when it grows at the end, so those pointers stay valid; a vector
    // could move them.
    const std::string& fileName = fileNames_.emplace_back(path);
    files_.push_back(&fileName);
    expanding_.insert(name);
    // The outer scope is saved because layouts can nest: an object inside this one may have a
    // layout of its own, and after it the entries that follow must belong to this holder again.
    SceneObject* outerScope = scope_;
    scope_ = &holder;
    BuildLayout(file, holder);
    scope_ = outerScope;
    expanding_.erase(name);
    files_.pop_back();
  }

  void BuildLayout(const DataNode& file, SceneObject& holder) {
    if (!file.IsObject()) {
      Fail(file.line, "a layout is written as {\"cell\": ..., \"grid\": [...], \"legend\": {...}, \"objects\": [...]}");
      return;
    }
    for (const auto& [key, value] : file.members)
      if (!kLayoutKeys.count(key)) Fail(value.line, "unknown layout key \"" + key + "\"");
    // Listed objects are built before the grid, so they come first among the holder's new
    // children.
    if (const DataNode* objects = file.Member("objects")) {
      if (!objects->IsArray()) Fail(objects->line, "\"objects\" must be an array");
      else
        for (const DataNode& o : objects->items) BuildObject(o, &holder);
    }
    if (const DataNode* grid = file.Member("grid")) BuildGrid(file, *grid, holder);
    else if (const DataNode* legend = file.Member("legend")) Fail(legend->line, "a \"legend\" without a \"grid\"");
  }

  struct LegendEntry {
    const DataNode* node = nullptr;  // the OBJECT a cell copies
    std::string baseName;
    bool usable = true;  // false once its fault is reported, so each cell does not repeat it
  };

  void BuildGrid(const DataNode& file, const DataNode& grid, SceneObject& holder) {
    const DataNode* cell = file.Member("cell");
    // Zero would put all cells on one spot and a negative size would mirror the grid, so both are
    // refused.
    if (!cell || !cell->IsNumber() || cell->number <= 0) {
      Fail(cell ? cell->line : grid.line, "a grid needs \"cell\": the units per cell, above 0");
      return;
    }
    if (!grid.IsArray()) {
      Fail(grid.line, "\"grid\" must be an array of rows (texts)");
      return;
    }
    std::map<char, LegendEntry> legend;
    if (const DataNode* l = file.Member("legend"); !l || !l->IsObject()) {
      Fail(l ? l->line : grid.line, "a grid needs a \"legend\" object: character -> template or object");
      return;
    } else {
      ReadLegend(*l, legend);
    }

    size_t columns = 0;
    for (size_t row = 0; row < grid.items.size(); ++row) {
      const DataNode& r = grid.items[row];
      if (!r.IsString()) {
        Fail(r.line, "grid row " + std::to_string(row) + " must be a text");
        return;
      }
      // A row of the wrong length is reported and the check goes on, so all uneven rows show up in
      // one run. A row that is not a text ends the grid at once, since the loops below read its
      // characters.
      if (row == 0) columns = r.text.size();
      else if (r.text.size() != columns)
        Fail(r.line, "grid row " + std::to_string(row) + " has " + std::to_string(r.text.size()) +
                         " cells, the first row has " + std::to_string(columns));
    }
    const size_t rows = grid.items.size();
    if (rows == 0) return;
    // Without an "origin" the grid is centred on the holder. With 5 columns, 3 rows and a cell of
    // 2, x0 is -4 and z0 is 2; the cell at row 2, column 4 then lies at x = -4 + 4 * 2 = 4 and z =
    // 2 - 2 * 2 = -2.
    const float size = float(cell->number);
    // Cell (0, 0) is the first character of the first row: the far left corner.
    float x0 = -0.5f * float(columns - 1) * size, z0 = 0.5f * float(rows - 1) * size;
    // An origin replaces the centring altogether: it is the place of cell (0, 0), not an offset
    // added to the centred one.
    if (const DataNode* origin = file.Member("origin")) {
      if (origin->IsArray() && origin->items.size() == 2 && origin->items[0].IsNumber() && origin->items[1].IsNumber()) {
        x0 = float(origin->items[0].number);
        z0 = float(origin->items[1].number);
      } else {
        Fail(origin->line, "\"origin\" must be [x, z]: where the centre of cell (0, 0) lies");
      }
    }
    for (size_t row = 0; row < rows; ++row) {
      const DataNode& r = grid.items[row];
      // Cells are counted in bytes, so a character outside ASCII would take up several columns.
      // Legend keys are limited to one byte in the same way.
      for (size_t column = 0; column < r.text.size(); ++column) {
        char c = r.text[column];
        if (c == '.' || c == ' ') continue;
        auto found = legend.find(c);
        if (found == legend.end()) {
          Fail(r.line, std::string("unknown grid character '") + c + "' at row " + std::to_string(row) + ", column " +
                           std::to_string(column) + " (not in the legend)");
          continue;
        }
        // This must be a reference, because a fault found in one cell has to switch the entry off
        // for the cells after it.
        LegendEntry& entry = found->second;
        if (!entry.usable) continue;
        // Row and column, both from 0, keep the names of the cells apart, for example "Wall r0
        // c3", so a reference can name a single cell's object.
        std::string objectName = entry.baseName + " r" + std::to_string(row) + " c" + std::to_string(column);
        // A larger count after the build means this entry caused a new error, which every other
        // cell using it would repeat.
        size_t errorsBefore = errors_.size();
        SceneObject* object = BuildObject(*entry.node, &holder, &objectName);
        if (errors_.size() != errorsBefore) entry.usable = false;
        // BuildObject has recorded the line of the legend entry, which all copies share. Recording
        // again replaces it with the line of the grid row that placed this one.
        if (object && sources_) sources_->Record(*object, File(), r.line);
        // The cell moves the copy across the ground; its height stays the template's or the legend's own.
        if (object)
          object->SetLocalPosition(object->LocalPosition() +
                                   Vector3{x0 + float(column) * size, 0.0f, z0 - float(row) * size});
      }
    }
  }

  void ReadLegend(const DataNode& l, std::map<char, LegendEntry>& legend) {
    for (const auto& [key, value] : l.members) {
      if (key.size() != 1) {
        Fail(value.line, "legend key \"" + key + "\" must be a single character");
        continue;
      }
      if (key == "." || key == " ") {
        Fail(value.line, "\".\" and \" \" always mean an empty cell");
        continue;
      }
      LegendEntry entry;
      const DataNode* templateName = nullptr;
      if (value.IsString()) {
        // A plain template name stands for {"template": NAME}.
        DataNode& made = madeNodes_.emplace_back();
        // The made node goes through BuildObject like a written one. It lives in a deque of the
        // Builder because entry.node, and any component entry, may be read long after this
        // function returns.
        made.kind = DataNode::Kind::Object;
        made.line = value.line;
        made.members.emplace_back("template", value);
        entry.node = &made;
        // The list of members does not grow after this, so the pointer into it stays valid.
        templateName = &made.members.back().second;
        entry.baseName = LastPart(value.text);
      } else if (value.IsObject()) {
        entry.node = &value;
        templateName = value.Member("template");
        // A "name" is preferred over the template's name as the base for the cells, which lets two
        // entries use one template under different names.
        if (const DataNode* name = value.Member("name"); name && name->IsString() && !name->text.empty())
          entry.baseName = name->text;
        else if (templateName && templateName->IsString())
          entry.baseName = LastPart(templateName->text);
        else {
          Fail(value.line, "legend entry '" + key + "' needs a \"template\" or a \"name\"");
          entry.usable = false;
        }
      } else {
        Fail(value.line, "legend entry '" + key + "' must be a template name or an object");
        entry.usable = false;
      }
      // Every entry is checked, used on the grid or not.
      if (entry.usable && templateName && templateName->IsString()) {
        std::string why;
        // Asking for the template here reports its problems once, at the legend's line, even when
        // no cell uses the entry.
        if (!engine_.FindTemplate(templateName->text, why)) {
          FailText(At(File(), templateName->line, why));
          entry.usable = false;
        }
      }
      // Entries marked unusable are stored too: their cells are then passed over in silence
      // instead of being reported as unknown characters. If a character appears twice, the later
      // entry replaces the earlier one.
      legend[key[0]] = entry;
    }
  }

  void BuildComponent(const DataNode& n, SceneObject& object) {
    if (!n.IsObject()) {
      Fail(n.line, "a component must be written as {\"type\": ..., fields}");
      return;
    }
    const DataNode* type = n.Member("type");
    if (!type || !type->IsString()) {
      Fail(n.line, "a component needs a \"type\" text");
      return;
    }
    const ComponentClass* cls = ComponentRegistry::Instance().Find(type->text);
    if (!cls) {
      Fail(type->line, "unknown component \"" + type->text + "\"");
      return;
    }
    // On a template copy, the first component of this type takes the field values.
    Component* target = nullptr;
    for (const auto& existing : object.Components())
      if (&existing->Class() == cls && !claimed_.count(existing.get())) {
        target = existing.get();
        break;
      }
    if (!target) {
      // A class without a create function can still take values when a template copy already has
      // such a component; only making a new one is refused.
      if (!cls->create) {
        Fail(type->line, "component \"" + type->text + "\" cannot be made from data");
        return;
      }
      target = &engine_.AttachComponent(object, cls->create(), *cls);
    }
    // Claiming makes entries of one type go to different components. If a template has one
    // component of a type and the entry lists two, the first fills the existing one and the second
    // attaches another.
    claimed_.insert(target);
    // The file name and the scope are stored now because both will have changed by the time the
    // fields are read.
    pending_.push_back({target, &n, &File(), scope_});
  }

  // Field values are read once every object of the file exists, so references may point forwards.
  // References written in a layout start among the objects that layout placed.
  void ReadFields(LoadContext& fileContext) {
    for (const PendingFields& p : pending_) {
      std::vector<SceneObject*> scopeRoots;
      // All children of the holder are taken, including those from its own "children" list or its
      // template, so a name that occurs both there and in the layout is ambiguous.
      if (p.scope) scopeRoots = p.scope->Children();
      // The context refers to scopeRoots, which is why that list is declared first. For an entry
      // outside any layout the list is empty and the file's context is used instead.
      FileContext scoped(engine_, scopeRoots);
      LoadContext& ctx = p.scope ? scoped : fileContext;
      const ComponentClass& cls = p.component->Class();
      for (const auto& [key, value] : p.node->members) {
        // "type" was used up when the component was chosen, and "enabled" belongs to every
        // component, so neither is looked up as a field of the class.
        if (key == "type") continue;
        if (key == "enabled") {
          if (value.IsBool()) p.component->SetEnabled(value.boolean);
          else FailText(At(*p.file, value.line, cls.name + ".enabled must be true or false"));
          continue;
        }
        const FieldInfo* field = cls.FindField(key);
        if (!field) {
          FailText(At(*p.file, value.line, cls.name + " has no field \"" + OneLine(key) + "\""));
          continue;
        }
        std::string why;
        if (!field->read(*p.component, value, ctx, why)) FailText(At(*p.file, value.line, cls.name + "." + key + ": " + why));
      }
    }
  }

 private:
  Engine& engine_;
  ObjectSources* sources_ = nullptr;       // set while a tool asks where objects were written
  std::vector<const std::string*> files_;  // the file being read now is last
  std::deque<std::string> fileNames_;    // layout file names, kept for pending entries' errors
  std::deque<DataNode> layoutFiles_;     // parsed layouts, kept until fields are read
  std::deque<DataNode> madeNodes_;       // objects standing for legend template names
  std::set<std::string> expanding_;      // layouts being expanded, to refuse one that includes itself
  // The holder of the innermost layout being expanded, or null while objects of the main file are
  // built.
  SceneObject* scope_ = nullptr;
  int depth_ = 0;  // objects being built, one inside the other (layouts included)
  std::vector<std::string> errors_;
  std::vector<PendingFields> pending_;
  // Components that already have a data entry, so that a further entry of the same type does not
  // overwrite their values.
  std::set<Component*> claimed_;
};

// Template names come from data: keep them inside assets/templates.
bool IsSafeAssetName(const std::string& name) {
  // The closing slash has to be refused here: for "props/" the loop below would end on an empty
  // rest and accept the name. "props/Wall" passes, while "../Wall", "props//Wall" and
  // "props/./Wall" fail on one of their parts.
  if (name.empty() || name.front() == '/' || name.back() == '/') return false;
  std::string_view rest = name;
  while (!rest.empty()) {
    size_t slash = rest.find('/');
    std::string_view part = rest.substr(0, slash);
    if (part.empty() || part == "." || part == "..") return false;
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  // Windows treats a backslash as a separator too, which the split on '/' does not see, and a zero
  // byte would cut the path short where it is passed on as a C string.
  return name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

}  // namespace

bool BuildObjects(Engine& engine, const DataNode& file, const std::string& fileName,
                  std::vector<SceneObject*>& roots, std::string& error) {
  roots.clear();
  Builder builder(engine, fileName);
  const DataNode* objects = file.IsObject() ? file.Member("objects") : nullptr;
  if (!objects || !objects->IsArray()) {
    error = At(fileName, file.line, "expected {\"objects\": [...]}");
    return false;
  }
  for (const auto& [key, value] : file.members)
    if (key != "objects") builder.Fail(value.line, "unknown key \"" + key + "\"");
  // A null result comes with an error already recorded, so leaving it out of the roots cannot pass
  // for success.
  for (const DataNode& n : objects->items)
    if (SceneObject* root = builder.BuildObject(n, nullptr)) roots.push_back(root);
  FileContext ctx(engine, roots);
  // Fields are read only when all objects were built, since references to objects that failed
  // would add misleading errors to the real ones.
  if (!builder.Failed()) builder.ReadFields(ctx);
  if (builder.Failed()) {
    // Destroying the roots takes the half-built objects away again, and the cleared list keeps the
    // caller from using dead pointers. On success the prototypes are the caller's to bring to life
    // or destroy.
    for (SceneObject* root : roots) engine.DestroyPrototype(*root);
    roots.clear();
    error = builder.Errors();
    return false;
  }
  return true;
}

namespace {
// Reads and builds a scene file's objects as prototypes.
bool BuildSceneFile(Engine& engine, const std::string& path, std::vector<SceneObject*>& roots, std::string& error) {
  DataNode file;
  return ReadDataFile(path, file, error) && BuildObjects(engine, file, path, roots, error);
}
}  // namespace

bool LoadSceneFile(Engine& engine, const std::string& path, std::string& error) {
  std::vector<SceneObject*> roots;
  // The whole file is built before its first object is brought to life, so a scene with an error
  // adds nothing to the live scene.
  if (!BuildSceneFile(engine, path, roots, error)) return false;
  for (SceneObject* root : roots) engine.BringToLife(*root);
  return true;
}

bool CheckScene(Engine& engine, const std::string& name, std::string& error) {
  const std::string& dir = engine.Service<LayoutFolder>().scenesDir;
  if (dir.empty()) {
    error = "scene \"" + name + "\" cannot be checked: no assets folder is in use";
    return false;
  }
  if (!IsSafeAssetName(name)) {
    error = "scene name \"" + name + "\" is not a plain path under assets/scenes";
    return false;
  }
  std::vector<SceneObject*> roots;
  if (!BuildSceneFile(engine, dir + "/" + name + ".json", roots, error)) return false;
  // The objects were needed only to find errors in the scene, its templates and its layouts; none
  // is brought to life.
  for (SceneObject* root : roots) engine.DestroyPrototype(*root);
  return true;
}

bool CheckScenes(Engine& engine, std::string& error) {
  // The check ends at the first scene that fails, so error holds the problems of that scene alone.
  for (const std::string& name : engine.SceneList())
    if (!CheckScene(engine, name, error)) return false;
  return true;
}

void ObjectSources::Record(const SceneObject& object, const std::string& file, int line) {
  sources_[Pack(object.Id())] = {file, line};
}

const ObjectSources::Source* ObjectSources::Find(const SceneObject& object) const {
  // An object without a record of its own, such as one inside a template copy, answers with the
  // nearest recorded parent. Null means that nothing up to the root was recorded.
  for (const SceneObject* at = &object; at; at = at->Parent())
    if (auto found = sources_.find(Pack(at->Id())); found != sources_.end()) return &found->second;
  return nullptr;
}

void UseLayoutFolder(Engine& engine, const std::string& layoutsDir) {
  engine.Service<LayoutFolder>().dir = layoutsDir;
}

bool UseAssets(Engine& engine, const std::string& assetsDir, std::string& error) {
  UseLayoutFolder(engine, assetsDir + "/layouts");
  engine.Service<LayoutFolder>().scenesDir = assetsDir + "/scenes";
  // Templates being loaded, to refuse a template that includes itself.
  auto loading = std::make_shared<std::set<std::string>>();
  // The engine keeps this function after UseAssets has returned, so the folder is captured by
  // value and the set through a shared pointer, which also lets all copies of the function see the
  // same set.
  engine.SetTemplateLoader([assetsDir, loading](Engine& e, const std::string& name, std::string& why) -> SceneObject* {
    if (!IsSafeAssetName(name)) {
      why = "template name \"" + name + "\" is not a plain path under assets/templates";
      return nullptr;
    }
    // If A uses B and B uses A, loading B asks for A while A is still in the set, and the chain
    // ends here with an error.
    if (loading->count(name)) {
      why = "template \"" + name + "\" includes itself";
      return nullptr;
    }
    std::string path = assetsDir + "/templates/" + name + ".json";
    std::string text;
    if (!ReadTextFile(path, text, why)) {
      why = "no template \"" + name + "\" (" + path + " cannot be read)";
      return nullptr;
    }
    DataNode file;
    if (!ParseData(text, path, file, why)) return nullptr;
    loading->insert(name);
    std::vector<SceneObject*> roots;
    bool ok = BuildObjects(e, file, path, roots, why);
    // The name is taken out before the result is looked at; if it stayed after a failure, the next
    // attempt would wrongly be refused as including itself.
    loading->erase(name);
    if (!ok) return nullptr;
    // The check covers none as well as several. Whatever was built is destroyed first, because the
    // caller gets only null and could not do it.
    if (roots.size() != 1) {
      for (SceneObject* r : roots) e.DestroyPrototype(*r);
      why = path + ":1: a template file holds exactly one top-level object";
      return nullptr;
    }
    return roots.front();
  });
  engine.SetSceneBuilder([assetsDir](Engine& e, const std::string& name, std::string& why) {
    if (!IsSafeAssetName(name)) {
      why = "scene name \"" + name + "\" is not a plain path under assets/scenes";
      return false;
    }
    return LoadSceneFile(e, assetsDir + "/scenes/" + name + ".json", why);
  });
  std::string indexPath = assetsDir + "/scenes/index.json";
  DataNode index;
  // The loader and the scene builder are already installed at this point, so a missing or faulty
  // index makes the call fail but leaves them in place.
  if (!ReadDataFile(indexPath, index, error)) return false;
  const DataNode* scenes = index.Member("scenes");
  if (!scenes || !scenes->IsArray()) {
    error = At(indexPath, index.line, "expected {\"scenes\": [names...]}");
    return false;
  }
  // Names are gathered separately, so a wrong entry leaves the engine's scene list as it was.
  std::vector<std::string> names;
  for (const DataNode& s : scenes->items) {
    if (!s.IsString()) {
      error = At(indexPath, s.line, "scene names are texts");
      return false;
    }
    names.push_back(s.text);
  }
  engine.SetSceneList(std::move(names));
  return true;
}

}  // namespace shackle
