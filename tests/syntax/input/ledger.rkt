#lang racket/base
;; SPDX-License-Identifier: MIT
;; A tiny double-entry ledger with a report printer.
(require racket/list
         racket/string
         (only-in racket/format ~a ~r))

(provide (struct-out entry)
         post!
         balance
         (contract-out [report (-> string?)]))

#| Amounts are kept in cents to stay exact.
   #| Nested block comments are fine. |#
|#
(struct entry (account amount memo) #:transparent)

(define ledger (make-hash))
(define rate 0.19)
(define half 1/2)
(define big 6.02e23)
(define limits (list #x7F #b1010 #o17 #e1.5 #i1/3 +inf.0 -nan.0 -12))
(define chars (list #\a #\space #\newline #\u00E9 #\λ #\())
(define flags (vector #t #f #true #false))
(define pattern #rx"^[A-Z]+-[0-9]+$")
(define strict #px"\\d{4}-\\d{2}")
(define table #hash((a . 1) (b . 2)))
(define sym '|odd symbol|)

(define (post! account amount #:memo [memo ""])
  (unless (exact-integer? amount)
    (raise-argument-error 'post! "exact-integer?" amount))
  (hash-update! ledger account
                (λ (entries) (cons (entry account amount memo) entries))
                '()))

(define (balance account)
  (for/sum ([e (in-list (hash-ref ledger account '()))])
    (entry-amount e)))

(define (format-cents c)
  (string-append (if (negative? c) "-" "")
                 (number->string (quotient (abs c) 100))
                 "."
                 (~r (remainder (abs c) 100) #:min-width 2 #:pad-string "0")))

;; TODO: sort accounts by balance, not by name
(define (report)
  (string-join
   (for/list ([account (sort (hash-keys ledger) string<?)])
     (format "~a\t~a" account (format-cents (balance account))))
   "\n"))

(define (classify amount)
  (cond
    [(zero? amount) 'empty]
    [(< amount 0) 'debit]
    [else 'credit]))

(define (describe v)
  (match v
    [(entry acc (? positive? n) _) (format "credit ~a: ~a" acc n)]
    [(list a b) (list b a)]
    [_ "something else"]))

(define (safe-post account amount)
  (with-handlers ([exn:fail? (lambda (e) (displayln (exn-message e)) #f)])
    (post! account amount)
    #t))

(define-syntax-rule (swap! a b)
  (let ([tmp a]) (set! a b) (set! b tmp)))

(define totals
  (for/fold ([sum 0] [count 0])
            ([n (in-range 10)])
    (values (+ sum n) (add1 count))))

(define quoted `(1 ,(+ 1 1) ,@(list 3 4)))
#;(displayln "skipped datum")

(define banner #<<END
Ledger report
  "quotes" are plain here
END
  )

(define greeting "tab\tquote\" newline\n hex\x41 unicode\u03BB")

(module+ test
  (require rackunit)
  (post! "cash" 1000 #:memo "opening")
  (check-equal? (balance "cash") 1000))

(module+ main
  (displayln (report)))
