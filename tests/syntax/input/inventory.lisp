;;;; SPDX-License-Identifier: MIT
;;;; inventory.lisp: stock keeping with CLOS, conditions and LOOP.

(defpackage #:orvane.inventory
  (:use #:common-lisp)
  (:export #:make-store #:add-item #:reserve #:report))

(in-package #:orvane.inventory)

(defparameter *default-capacity* 100
  "How many distinct SKUs a store holds before it refuses more.")
(defvar *log-stream* *standard-output*)
(defconstant +tax-rate+ 19/100)

#| The store keeps a hash table from SKU strings to counts.
   #| Nested comments work as in the standard. |# |#

(defclass store ()
  ((name :initarg :name :reader store-name)
   (items :initform (make-hash-table :test #'equal) :accessor store-items)
   (capacity :initarg :capacity :initform *default-capacity*)))

(define-condition out-of-stock (error)
  ((sku :initarg :sku :reader out-of-stock-sku))
  (:report (lambda (c s)
             (format s "No stock left for ~A." (out-of-stock-sku c)))))

(defun make-store (name &key (capacity *default-capacity*))
  (make-instance 'store :name name :capacity capacity))

(defgeneric add-item (store sku count)
  (:documentation "Adds COUNT units of SKU."))

(defmethod add-item ((s store) sku count)
  (check-type count (integer 1))
  (incf (gethash sku (store-items s) 0) count))

(defun reserve (s sku &optional (n 1))
  (let ((have (gethash sku (store-items s) 0)))
    (when (< have n)
      (error 'out-of-stock :sku sku))
    (decf (gethash sku (store-items s)) n)))

;; TODO: report totals by category
(defun report (s &aux (total 0))
  (format *log-stream* "~&Store ~S~%" (store-name s))
  (loop for sku being the hash-keys of (store-items s) using (hash-value n)
        do (format *log-stream* "~10A ~5D~%" sku n)
           (incf total n)
        finally (return total)))

(defun safe-reserve (s sku)
  (handler-case (reserve s sku)
    (out-of-stock (c)
      (format t "warning: ~A~%" c)
      nil)))

(defun numbers ()
  (list 42 -7 3.5 .25 1.0e10 2.5d0 1/3 #x1F #b1010 #o17 #36rZZ 10.))

(defun characters ()
  (list #\a #\Space #\Newline #\( #\u+00E9))

(defun symbols ()
  (list 'plain :keyword '|Mixed Case| t nil))

(defmacro with-store ((var name) &body body)
  `(let ((,var (make-store ,name)))
     ,@body))

(defun (setf store-capacity) (value s)
  (setf (slot-value s 'capacity) value))

(defun classify (n)
  (cond ((zerop n) :empty)
        ((< n 10) :low)
        (t :plenty)))

(defun sum-squares (limit)
  (loop for i from 1 to limit
        when (oddp i)
          sum (* i i) into odd-total
        finally (return odd-total)))

(defun test-escape ()
  "Quotes \" and backslashes \\ stay inside; ~~ is a tilde."
  (let ((*print-pretty* nil))
    (dolist (x '(1 2 3))
      (print x))
    (dotimes (i 3)
      (princ i))))

#+sbcl (require :sb-posix)
#-sbcl (warn "POSIX extras unavailable")

(with-store (s "central")
  (add-item s "ABC-1" 5)
  (mapcar #'1+ '(1 2 3))
  (unwind-protect (reserve s "ABC-1" 2)
    (report s)))
