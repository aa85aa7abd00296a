/* The reference BLAS routines the kernels call: every argument by address, column-major. */
#ifndef TQX_BLAS_H
#define TQX_BLAS_H

#ifdef __cplusplus
extern "C" {
#endif

void dgemm_(const char *transa, const char *transb, const int *m, const int *n, const int *k,
            const double *alpha, const double *a, const int *lda, const double *b,
            const int *ldb, const double *beta, double *c, const int *ldc);
void dtrsm_(const char *side, const char *uplo, const char *transa, const char *diag,
            const int *m, const int *n, const double *alpha, const double *a, const int *lda,
            double *b, const int *ldb);
void dscal_(const int *n, const double *a, double *x, const int *incx);
double dnrm2_(const int *n, const double *x, const int *incx);
double ddot_(const int *n, const double *x, const int *incx, const double *y, const int *incy);

#ifdef __cplusplus
}
#endif
#endif
