// A plain model of the LZ77 encoder's steps (a binary search tree of window positions walked
// byte by byte, one bit at a time), to compare the codec's bit streams against on any input.
#pragma once

#include <cstdint>
#include <vector>

namespace tkx::test {

// The bit stream (without the block's header and tail) the encoder's steps give for `input`.
inline std::vector<uint8_t> Lz77ModelStream(const std::vector<uint8_t>& input)
{
    const int N = 4096, F = 17, root = N;
    std::vector<uint8_t> window(N, 0);
    // Position 0 doubles as the null link, so it is never inserted, and a parent of 0 marks a
    // position as outside the tree. The whole tree hangs from larger[root].
    std::vector<int> parent(N + 1, 0), smaller(N + 1, 0), larger(N + 1, 0);
    std::vector<uint8_t> out;
    int pending = 0, count = 0;
    auto put = [&](uint32_t value, int bits) {
        for (int i = bits - 1; i >= 0; i--) {
            pending = (pending << 1) | ((value >> i) & 1);
            if (++count == 8) {
                out.push_back(static_cast<uint8_t>(pending));
                pending = count = 0;
            }
        }
    };
    size_t read = 0;
    auto next = [&]() { return read < input.size() ? static_cast<int>(input[read++]) : 256; };
    auto link = [&](int node) -> int& { return larger[parent[node]] == node ? larger[parent[node]] : smaller[parent[node]]; };
    auto splice = [&](int old, int child) {
        int& from = link(old);
        parent[child] = parent[old];
        from = child;
        parent[old] = 0;
    };
    // Puts `with` in the tree place of `old`, taking over its parent link and both subtrees.
    auto replace = [&](int old, int with) {
        int& from = smaller[parent[old]] == old ? smaller[parent[old]] : larger[parent[old]];
        from = with;
        parent[with] = parent[old];
        smaller[with] = smaller[old];
        larger[with] = larger[old];
        parent[smaller[with]] = with;
        parent[larger[with]] = with;
        parent[old] = 0;
    };
    auto remove = [&](auto& self, int p) -> void {
        if (parent[p] == 0)
            return;
        if (larger[p] == 0) {
            splice(p, smaller[p]);
        } else if (smaller[p] == 0) {
            splice(p, larger[p]);
        } else {
            int q = smaller[p];
            while (larger[q] != 0)
                q = larger[q];
            // q, the largest node below p on the smaller side, must leave its own place first. If
            // it were still p's direct child, replace would copy smaller[p] and link q to itself.
            self(self, q);
            replace(p, q);
        }
    };
    auto insert = [&](int n, int& position, int& length) {
        length = 0;
        if (n == 0)
            return;
        int t = larger[root];
        for (;;) {
            int i = 0, d = 0;
            while (i < F) {
                d = window[(n + i) % N] - window[(t + i) % N];
                if (d != 0)
                    break;
                i++;
            }
            // On equal lengths the candidate met later in the walk wins, hence >= and not >.
            if (i >= length) {
                length = i;
                position = t;
                // All 17 bytes agree, so the new position takes the old node's place and the tree
                // holds no duplicate strings.
                if (i >= F) {
                    replace(t, n);
                    return;
                }
            }
            int& child = d >= 0 ? larger[t] : smaller[t];
            if (child == 0) {
                child = n;
                parent[n] = t;
                smaller[n] = larger[n] = 0;
                return;
            }
            t = child;
        }
    };

    int c = 1, a = 0;
    for (int i = 1; i <= F; i++) {
        const int b = next();
        if (b == 256)
            break;
        window[i] = static_cast<uint8_t>(b);
        a++;
    }
    // The first position is linked by hand, since insert starts its walk from an existing node.
    larger[root] = 1;
    parent[1] = root;
    int m = 0, p = 0;
    while (a > 0) {
        // The compare may run into stale bytes behind the end of the input, so the match is cut to
        // the bytes left.
        if (m > a)
            m = a;
        int r;
        // A match costs 1 + 12 + 4 = 17 bits and a literal 9, so two matched bytes already save
        // one bit. Lengths 2 to 17 are stored as 0 to 15.
        if (m <= 1) {
            put(1, 1);
            put(window[c], 8);
            r = 1;
        } else {
            put(0, 1);
            put(p, 12);
            put(m - 2, 4);
            r = m;
        }
        for (int k = 0; k < r; k++) {
            const int ahead = (c + F) % N;
            // The oldest position leaves the tree before its byte is overwritten, as its place in
            // the order depends on that byte.
            remove(remove, ahead);
            const int b = next();
            if (b == 256)
                a--;
            else
                window[ahead] = static_cast<uint8_t>(b);
            c = (c + 1) % N;
            if (a > 0)
                insert(c, p, m);
        }
    }
    // A match flag with position 0 ends the stream; no length follows. Empty input gives just
    // these 13 bits, padded to two zero bytes.
    put(0, 13);
    if (count)
        out.push_back(static_cast<uint8_t>(pending << (8 - count)));
    return out;
}

}  // namespace tkx::test
