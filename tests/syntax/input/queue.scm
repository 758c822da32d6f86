;;; SPDX-License-Identifier: MIT
;;; A functional queue and a small job scheduler built on it.
(define-library (orvane queue)
  (export make-queue queue-push queue-pop queue-empty? run-jobs)
  (import (scheme base) (scheme write) (scheme char))
  (begin

    #| A queue is a pair of lists: the front, in order, and the back,
       reversed.  #| Nested comments |# are allowed. |#
    (define-record-type <queue>
      (%make-queue front back)
      queue?
      (front queue-front)
      (back queue-back))

    (define (make-queue) (%make-queue '() '()))

    (define (queue-empty? q)
      (and (null? (queue-front q)) (null? (queue-back q))))

    (define (queue-push q x)
      (%make-queue (queue-front q) (cons x (queue-back q))))

    ;; TODO: amortised analysis in the docs
    (define (queue-pop q)
      (cond ((not (null? (queue-front q)))
             (values (car (queue-front q))
                     (%make-queue (cdr (queue-front q)) (queue-back q))))
            ((null? (queue-back q))
             (error "queue-pop: empty queue" q))
            (else (queue-pop (%make-queue (reverse (queue-back q)) '())))))

    (define-syntax while
      (syntax-rules ()
        ((_ cond body ...)
         (let loop () (when cond body ... (loop))))))

    (define (run-jobs jobs)
      (let loop ((q (fold (lambda (j acc) (queue-push acc j)) (make-queue) jobs))
                 (done 0))
        (if (queue-empty? q)
            done
            (call-with-values
              (lambda () (queue-pop q))
              (lambda (job rest)
                (guard (e (#t (display "job failed: ") (write e) (newline)
                              (loop rest done)))
                  (job)
                  (loop rest (+ done 1))))))))

    (define numbers
      (list 42 -7 3.14 .5 1e10 6.02e23 1/3 #x1F #b1010 #o755 #e1.5 #i3/4 +inf.0 -nan.0))

    (define characters
      (list #\a #\A #\space #\newline #\tab #\x41 #\( #\;))

    (define flags (vector #t #f #true #false))
    (define bytes #u8(1 2 255))
    (define weird-symbol '|hello world|)

    (define greeting "Tab\tquote\" backslash\\ hex\x41; bell\a")
    (define long-text "first line \
                       continued")

    (define (describe x)
      (case x
        ((1 2 3) 'small)
        ((a e i o u) => (lambda (v) (list 'vowel v)))
        (else 'other)))

    (define (sum-list xs)
      (let* ((total 0))
        (for-each (lambda (x) (set! total (+ total x))) xs)
        total))

    (define template
      `(config (name ,(string-append "job-" "1"))
               (args ,@(map number->string '(1 2 3)))))

    #;(display "this datum is commented out")
    (define (countdown n)
      (do ((i n (- i 1)))
          ((zero? i) 'liftoff)
        (display i)
        (newline)))

    (define p (delay (begin (display "computing") 42)))
    (define (use-promise) (force p))

    (define (safe-div a b)
      (call/cc
        (lambda (k)
          (with-exception-handler
            (lambda (e) (k #f))
            (lambda () (/ a b))))))

    (define-values (q r) (floor/ 17 5))
    (define v [list 1 2 3])))
