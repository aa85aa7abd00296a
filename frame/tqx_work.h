/* TQX_WORK: a routine's work records, made registered where it starts and freed in
 * reverse order on every exit.
 *
 *     tqxArray_real_T *U, *V;
 *     tqxArray_int32_T *perm;
 *     TQX_WORK(&U, 2, &V, 2, &perm, 1);
 *
 * opens a heap-reference frame and makes each record in list order (TQX_INIT: empty,
 * with that many extents, registered so that an error raised through the host frees
 * it); leaving the scope, by any return, frees them in reverse order and closes the
 * frame. TQX_WORK_ADD(&r, 1) makes one more record later in the same scope; it is freed
 * before the list's.
 * A record freed early (TQX_FREE clears its pointer) is skipped. An error raised through
 * the host frees the registered records and clears their pointers before it unwinds, so
 * the scope's own freeing then finds nothing left to free. */
#ifndef TQX_WORK_H
#define TQX_WORK_H

#define TQX_WORK_MAX 48

struct tqx_work {
    void *records[TQX_WORK_MAX]; /* addresses of the routine's record pointers */
    int32_t count;

    template <class... List>
    explicit tqx_work(List... list) : count(0)
    {
        static_assert(sizeof...(List) % 2 == 0, "tqx_work takes (record address, extents) pairs");
        static_assert(sizeof...(List) / 2 <= TQX_WORK_MAX, "too many work records");
        tqrtHeapReferenceStackEnterFcnKv1(root_tls);
        add(list...);
    }
    ~tqx_work()
    {
        while (count > 0) {
            count--;
            tqxFree_real_T((tqxArray_real_T **)records[count]);
        }
        tqrtHeapReferenceStackLeaveFcnKv1(root_tls);
    }
    tqx_work(const tqx_work &) = delete;
    tqx_work &operator=(const tqx_work &) = delete;

    void add() {}
    template <class Record, class... Rest>
    void add(Record **pp, int32_t ndims, Rest... rest)
    {
        /* Cleared first: a failing allocation inside TQX_INIT leaves nothing to free. */
        *pp = NULL;
        records[count++] = (void *)pp;
        TQX_INIT(pp, ndims);
        add(rest...);
    }
};

/* One more record in the scope w, made as the list's records are. */
template <class Record>
void tqx_work_add(tqx_work *w, Record **pp, int32_t ndims)
{
    if (w->count == TQX_WORK_MAX) {
        tqrtErrMsgIdAndTxt(root_tls, "TQRT:runTime:OutOfMemory", 0);
    }
    w->add(pp, ndims);
}

#define TQX_WORK(...) tqx_work tqx_work_scope(__VA_ARGS__)
#define TQX_WORK_ADD(pp, nd) tqx_work_add(&tqx_work_scope, (pp), (nd))

#endif
