// The OBJ loader: two passes over the file, face forms, reference resolution, fan
// triangulation and vertex de-duplication.
#include "demo/toolkit/mesh_model.h"
#include "platform/platform.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>

void (*mesh_load_progress_hook)(double) = nullptr;

namespace {

// Keywords and names are read into buffers of this size, at most one less characters at a time.
constexpr int word_size = 256;

enum face_form { form_p, form_pt, form_ptn, form_pn };

// One corner as written: references count from 1, negative ones from the end; 0 names nothing.
struct corner_ref {
    int64_t p = 0;
    int64_t t = 0;
    int64_t n = 0;
};

// The resolved reference of a number outside the 32-bit range: names no element, whatever
// the form (the position//normal form raises only references below 0).
constexpr int32_t beyond_range = INT32_MAX;

// Numbers are read to at most this size: far past the 32-bit range, never wrapping.
constexpr int64_t number_cap = int64_t{1} << 40;

// Characters from the stream, one at a time, with one put back.
struct stream_chars {
    FILE *stream;
    int get() { return std::fgetc(stream); }
    void put_back(int c)
    {
        if (c != EOF)
            std::ungetc(c, stream);
    }
};

// Characters from a word read before.
struct word_chars {
    const char *at;
    int get() { return *at ? static_cast<unsigned char>(*at++) : EOF; }
    void put_back(int c)
    {
        if (c != EOF)
            --at;
    }
};

// Reads a decimal number as scanf's "%d" does (blanks skipped, an optional sign, digits,
// the first other character put back), but kept whole rather than wrapped: a number past
// the 32-bit range stays past it. False when no digit follows.
template <typename Chars>
bool scan_number(Chars &in, int64_t *out)
{
    int c = in.get();
    while (c != EOF && std::isspace(c))
        c = in.get();
    bool negative = false;
    if (c == '+' || c == '-') {
        negative = c == '-';
        c = in.get();
    }
    if (c == EOF || !std::isdigit(c)) {
        in.put_back(c);
        return false;
    }
    int64_t v = 0;
    for (; c != EOF && std::isdigit(c); c = in.get())
        v = std::min(v * 10 + (c - '0'), number_cap);
    in.put_back(c);
    *out = negative ? -v : v;
    return true;
}

// Takes the character ch when it comes next; otherwise puts back what came.
template <typename Chars>
bool scan_slash(Chars &in)
{
    int c = in.get();
    if (c == '/')
        return true;
    in.put_back(c);
    return false;
}

// Scans one corner of the form ("%d", "%d/%d", "%d/%d/%d" or "%d//%d") into c, field by
// field until one fails, as scanf would; returns the numbers read.
template <typename Chars>
int scan_corner(Chars &in, face_form form, corner_ref *c)
{
    if (!scan_number(in, &c->p))
        return 0;
    switch (form) {
    case form_p:
        return 1;
    case form_pt:
        return scan_slash(in) && scan_number(in, &c->t) ? 2 : 1;
    case form_ptn:
        if (!scan_slash(in) || !scan_number(in, &c->t))
            return 1;
        return scan_slash(in) && scan_number(in, &c->n) ? 3 : 2;
    case form_pn:
        return scan_slash(in) && scan_slash(in) && scan_number(in, &c->n) ? 2 : 1;
    }
    return 1;
}

// Reads a word of at most 255 characters. Sets cut when the word went on past that: the
// rest of it is then read and dropped.
bool read_word(FILE *stream, char (&word)[word_size], bool *cut = nullptr)
{
    if (std::fscanf(stream, "%255s", word) != 1)
        return false;
    if (!cut)
        return true;
    *cut = false;
    if (std::strlen(word) < word_size - 1)
        return true;
    int c = std::fgetc(stream);
    while (c != EOF && !std::isspace(c)) {
        *cut = true;
        c = std::fgetc(stream);
    }
    if (c != EOF)
        std::ungetc(c, stream);
    return true;
}

// Reads up to and including the line end, at most 255 characters.
void skip_line(FILE *stream, char (&line)[word_size])
{
    line[0] = '\0';
    if (!std::fgets(line, word_size, stream))
        line[0] = '\0';
}

// Chooses the statement's form on its first corner word and scans that corner from it.
face_form first_corner(const char *word, corner_ref *c)
{
    if (std::strstr(word, "//")) {
        word_chars in{word};
        scan_corner(in, form_pn, c);
        return form_pn;
    }
    corner_ref three;
    word_chars in3{word};
    if (scan_corner(in3, form_ptn, &three) == 3) {
        *c = three;
        return form_ptn;
    }
    corner_ref two;
    word_chars in2{word};
    if (scan_corner(in2, form_pt, &two) == 2) {
        *c = two;
        return form_pt;
    }
    word_chars in1{word};
    scan_corner(in1, form_p, c);
    return form_p;
}

// Reads one more corner of the form from the stream (blanks and line ends before each
// number are skipped); the fields it cannot scan stay 0. Returns the numbers read.
int next_corner(FILE *stream, face_form form, corner_ref *c)
{
    *c = corner_ref{};
    stream_chars in{stream};
    return scan_corner(in, form, c);
}

// r - 1 for a positive reference, read + r for a negative one (-1 is the element read last),
// -1 (no element) for 0; beyond_range for a number outside the 32-bit range.
int32_t resolve(int64_t r, int32_t read)
{
    if (r > INT32_MAX || r < INT32_MIN)
        return beyond_range;
    if (r > 0)
        return static_cast<int32_t>(r - 1);
    if (r < 0) {
        int64_t i = static_cast<int64_t>(read) + r;
        return i < 0 ? -1 : static_cast<int32_t>(i);
    }
    return -1;
}

bool names_element(int32_t index, size_t floats, size_t per_element)
{
    return index >= 0 && static_cast<size_t>(index) < floats / per_element;
}

bool all_name_elements(const int32_t r[3], size_t floats, size_t per_element)
{
    return names_element(r[0], floats, per_element) && names_element(r[1], floats, per_element) &&
           names_element(r[2], floats, per_element);
}

void report_progress(int64_t statement, int64_t every)
{
    if (mesh_load_progress_hook && statement % every == 0)
        mesh_load_progress_hook(0.02);
}

mesh_material default_material()
{
    mesh_material d;
    const float ambient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
    const float diffuse[4] = {0.8f, 0.8f, 0.8f, 1.0f};
    const float specular[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    std::memcpy(d.ambient, ambient, sizeof ambient);
    std::memcpy(d.diffuse, diffuse, sizeof diffuse);
    std::memcpy(d.specular, specular, sizeof specular);
    d.shininess = 0.0f;
    d.opacity = 1.0f;
    d.name = "default";
    return d;
}

// Reads a face statement's corners the way both passes do and hands each triangle (first,
// previous, new corner) to add. Returns the last corner read.
// A first corner word longer than 255 characters refuses the whole statement: its corners
// are read all the same, so both passes stay in step, but none makes a triangle.
template <typename Add>
corner_ref read_face(FILE *stream, Add add)
{
    char word[word_size] = "";
    bool cut = false;
    read_word(stream, word, &cut);
    corner_ref c[3];
    face_form form = first_corner(word, &c[0]);
    next_corner(stream, form, &c[1]);
    next_corner(stream, form, &c[2]);
    if (!cut)
        add(form, c[0], c[1], c[2]);
    corner_ref fresh;
    while (next_corner(stream, form, &fresh) > 0) {
        c[1] = c[2];
        c[2] = fresh;
        if (!cut)
            add(form, c[0], c[1], c[2]);
    }
    return c[2];
}

struct parse_counters {
    int32_t positions = 0;
    int32_t texcoords = 0;
    int32_t normals = 0;
    int32_t triangles = 0;
    int32_t material = 0;
};

// Reads the floats of a vertex statement into the list at element index, or into scratch when
// the first pass did not count that many (the stream is consumed the same either way).
float *element_slot(std::vector<float> &list, int32_t index, size_t per_element, float *scratch)
{
    size_t at = static_cast<size_t>(index) * per_element;
    return at + per_element <= list.size() ? list.data() + at : scratch;
}

void add_face_triangle(mesh_model *m, parse_counters &n, face_form form, const corner_ref &a,
                       const corner_ref &b, const corner_ref &c)
{
    int32_t p[3] = {resolve(a.p, n.positions), resolve(b.p, n.positions), resolve(c.p, n.positions)};
    int32_t t[3] = {resolve(a.t, n.texcoords), resolve(b.t, n.texcoords), resolve(c.t, n.texcoords)};
    int32_t v[3] = {resolve(a.n, n.normals), resolve(b.n, n.normals), resolve(c.n, n.normals)};
    bool added = false;
    switch (form) {
    case form_p:
        added = mesh_model_add_triangle(m, n.triangles, n.material, p);
        break;
    case form_pt:
        added = mesh_model_add_triangle_vt(m, n.triangles, n.material, p, t);
        break;
    case form_ptn:
        added = mesh_model_add_triangle_vtn(m, n.triangles, n.material, p, t, v);
        break;
    case form_pn:
        added = mesh_model_add_triangle_vn(m, n.triangles, n.material, p, v);
        break;
    }
    if (added)
        ++n.triangles;
}

// Builds the vertex of one corner from the raw lists (references already checked).
mesh_vertex corner_vertex(const mesh_model *m, int32_t p, int32_t t, int32_t n)
{
    mesh_vertex v{};
    std::memcpy(v.position, &m->raw_positions[3 * static_cast<size_t>(p)], sizeof v.position);
    if (t >= 0)
        std::memcpy(v.texcoord, &m->raw_texcoords[2 * static_cast<size_t>(t)], sizeof v.texcoord);
    if (n >= 0)
        std::memcpy(v.normal, &m->raw_normals[3 * static_cast<size_t>(n)], sizeof v.normal);
    return v;
}

// Stores triangle t from the corners' references; -1 for a texture coordinate or normal the
// form does not carry.
void store_triangle(mesh_model *m, int32_t t, int32_t material, const int32_t p[3],
                    const int32_t *uv, const int32_t *n)
{
    m->face_materials[t] = material;
    m->buffered = false;
    for (int k = 0; k < 3; ++k) {
        mesh_vertex v = corner_vertex(m, p[k], uv ? uv[k] : -1, n ? n[k] : -1);
        m->faces[3 * static_cast<size_t>(t) + k] = mesh_model_add_vertex(m, p[k], v);
    }
}

bool triangle_fits(const mesh_model *m, int32_t t)
{
    return t >= 0 && t < m->triangle_count && 3 * static_cast<size_t>(t) + 3 <= m->faces.size() &&
           static_cast<size_t>(t) < m->face_materials.size();
}

} // namespace

void mesh_model_construct(mesh_model *m)
{
    *m = mesh_model{};
}

void mesh_model_destroy(mesh_model *m)
{
    *m = mesh_model{};
}

uint32_t mesh_model_add_vertex(mesh_model *m, int32_t position_index, const mesh_vertex &v)
{
    std::vector<uint32_t> &made = m->vertex_lookup[position_index];
    for (uint32_t index : made)
        if (std::memcmp(&m->vertices[index], &v, sizeof v) == 0)
            return index;
    uint32_t index = static_cast<uint32_t>(m->vertices.size());
    m->vertices.push_back(v);
    made.push_back(index);
    m->buffered = false;
    return index;
}

bool mesh_model_add_triangle(mesh_model *m, int32_t t, int32_t material, const int32_t p[3])
{
    if (!triangle_fits(m, t) || !all_name_elements(p, m->raw_positions.size(), 3))
        return false;
    store_triangle(m, t, material, p, nullptr, nullptr);
    return true;
}

bool mesh_model_add_triangle_vt(mesh_model *m, int32_t t, int32_t material, const int32_t p[3],
                                const int32_t uv[3])
{
    if (!triangle_fits(m, t) || !all_name_elements(p, m->raw_positions.size(), 3) ||
        !all_name_elements(uv, m->raw_texcoords.size(), 2))
        return false;
    store_triangle(m, t, material, p, uv, nullptr);
    return true;
}

bool mesh_model_add_triangle_vn(mesh_model *m, int32_t t, int32_t material, const int32_t p[3],
                                const int32_t n[3])
{
    int32_t pos[3], nor[3];
    for (int k = 0; k < 3; ++k) {
        pos[k] = p[k] < 0 ? 0 : p[k];
        nor[k] = n[k] < 0 ? 0 : n[k];
    }
    bool with_normals = !m->raw_normals.empty();
    if (!triangle_fits(m, t) || !all_name_elements(pos, m->raw_positions.size(), 3) ||
        (with_normals && !all_name_elements(nor, m->raw_normals.size(), 3)))
        return false;
    store_triangle(m, t, material, pos, nullptr, with_normals ? nor : nullptr);
    return true;
}

bool mesh_model_add_triangle_vtn(mesh_model *m, int32_t t, int32_t material, const int32_t p[3],
                                 const int32_t uv[3], const int32_t n[3])
{
    if (!triangle_fits(m, t) || !all_name_elements(p, m->raw_positions.size(), 3) ||
        !all_name_elements(uv, m->raw_texcoords.size(), 2) ||
        !all_name_elements(n, m->raw_normals.size(), 3))
        return false;
    store_triangle(m, t, material, p, uv, n);
    return true;
}

void mesh_model_count_pass(mesh_model *m, FILE *stream)
{
    m->has_texcoords = m->has_normals = false;
    m->position_count = m->texcoord_count = m->normal_count = m->triangle_count = 0;
    char word[word_size];
    char line[word_size];
    int64_t statement = 0;
    while (read_word(stream, word)) {
        report_progress(++statement, 1500);
        switch (word[0]) {
        case 'f': {
            int64_t triangles = 0;
            read_face(stream, [&](face_form, const corner_ref &, const corner_ref &,
                                  const corner_ref &) { ++triangles; });
            m->triangle_count = static_cast<int32_t>(std::min<int64_t>(m->triangle_count + triangles, INT32_MAX / 3));
            break;
        }
        case 'm':
            skip_line(stream, line);
            ++m->material_count;
            m->materials.resize(static_cast<size_t>(m->material_count));
            break;
        case 'v':
            if (word[1] == '\0') {
                skip_line(stream, line);
                ++m->position_count;
            } else if (word[1] == 'n') {
                skip_line(stream, line);
                ++m->normal_count;
            } else if (word[1] == 't') {
                skip_line(stream, line);
                ++m->texcoord_count;
            }
            break;
        default:
            skip_line(stream, line);
            break;
        }
    }

    m->has_positions = m->position_count > 0;
    m->has_texcoords = m->texcoord_count > 0;
    m->has_normals = m->normal_count > 0;
    m->raw_positions.assign(3 * static_cast<size_t>(m->position_count), 0.0f);
    m->raw_texcoords.assign(2 * static_cast<size_t>(m->texcoord_count), 0.0f);
    m->raw_normals.assign(3 * static_cast<size_t>(m->normal_count), 0.0f);
    m->faces.assign(3 * static_cast<size_t>(m->triangle_count), 0u);
    m->face_materials.assign(static_cast<size_t>(m->triangle_count), 0);
    if (m->material_count == 0) {
        m->materials.push_back(default_material());
        m->material_index["default"] = 0;
    }
}

void mesh_model_parse_pass(mesh_model *m, FILE *stream)
{
    m->group_starts.clear();
    m->corner_quads.clear();
    m->spare_quads.clear();
    sys_srand(123456);
    parse_counters n;
    char word[word_size];
    char line[word_size];
    float scratch[3];
    int64_t statement = 0;
    while (read_word(stream, word)) {
        report_progress(++statement, 2000);
        switch (word[0]) {
        case 'f': {
            int32_t first[3] = {-1, -1, -1};
            bool first_triangle = true;
            face_form form = form_p;
            corner_ref last = read_face(stream, [&](face_form f, const corner_ref &a,
                                                    const corner_ref &b, const corner_ref &c) {
                form = f;
                if (first_triangle) {
                    first[0] = resolve(a.p, n.positions);
                    first[1] = resolve(b.p, n.positions);
                    first[2] = resolve(c.p, n.positions);
                    first_triangle = false;
                }
                add_face_triangle(m, n, f, a, b, c);
            });
            if (form == form_pn)
                m->corner_quads.push_back({first[0], first[1], first[2], resolve(last.p, n.positions)});
            break;
        }
        case 'u': {
            skip_line(stream, line);
            char name[word_size] = "";
            char second[word_size] = "";
            int words = std::sscanf(line, "%255s %255s", name, second);
            const char *chosen = words >= 2 ? second : name;
            auto found = m->material_index.find(chosen);
            n.material = found == m->material_index.end() ? 0 : found->second;
            break;
        }
        case 'o':
            m->group_starts.push_back(n.triangles);
            skip_line(stream, line); // the name, however many words it has
            break;
        case 'v':
            if (word[1] == '\0') {
                float *p = element_slot(m->raw_positions, n.positions, 3, scratch);
                std::fscanf(stream, "%f %f %f", &p[0], &p[1], &p[2]);
                if (m->scatter && sys_rand() % 2 == 0) {
                    p[0] = -p[0];
                    p[1] = -p[1];
                    p[2] = -p[2];
                }
                ++n.positions;
            } else if (word[1] == 'n') {
                float *p = element_slot(m->raw_normals, n.normals, 3, scratch);
                std::fscanf(stream, "%f %f %f", &p[0], &p[1], &p[2]);
                ++n.normals;
            } else if (word[1] == 't') {
                float *p = element_slot(m->raw_texcoords, n.texcoords, 2, scratch);
                std::fscanf(stream, "%f %f", &p[0], &p[1]);
                ++n.texcoords;
            }
            break;
        default:
            skip_line(stream, line);
            break;
        }
    }
    m->group_starts.push_back(n.triangles);

    // Triangles left out (references to elements the file does not hold) shorten the lists.
    if (n.triangles < m->triangle_count) {
        m->triangle_count = n.triangles;
        m->faces.resize(3 * static_cast<size_t>(n.triangles));
        m->face_materials.resize(static_cast<size_t>(n.triangles));
    }
}

int mesh_model_load(mesh_model *m, const std::string &path, bool recompute_normals)
{
    std::printf("Obj Load: %s\n", path.c_str());
    FILE *stream;
    if (!m->use_fixed_file) {
        m->scatter = false;
        stream = std::fopen(path.c_str(), "r");
    } else {
        stream = std::fopen("neomeshes//wall2.objt", "r");
    }
    if (!stream)
        return 0;

    m->built = true;
    m->buffered = false;
    size_t cut = path.rfind('\\');
    if (cut == std::string::npos)
        cut = path.rfind('/');
    m->directory = cut == std::string::npos ? std::string() : path.substr(0, cut + 1);

    mesh_model_count_pass(m, stream);
    std::rewind(stream);
    mesh_model_parse_pass(m, stream);
    std::fclose(stream);

    mesh_model_sort_by_material(m);

    vec3 centre;
    mesh_model_measure_bounds(m, &centre, &m->extent[0], &m->extent[1], &m->extent[2], &m->max_extent);
    m->centre[0] = centre.x;
    m->centre[1] = centre.y;
    m->centre[2] = centre.z;

    if (recompute_normals || !m->has_normals)
        mesh_model_compute_normals(m);

    size_t materials = std::min(static_cast<size_t>(std::max(m->material_count, 0)), m->materials.size());
    for (size_t i = 0; i < materials; ++i)
        if (!m->materials[i].bump_name.empty()) {
            mesh_model_compute_tangents(m);
            break;
        }
    return 1;
}
